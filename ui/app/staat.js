// The page of NorviSalv: every screen and flow. It keeps no results of its own; it asks the program
// through the bridge window.norvi and redraws. Everything that comes from a disk (names, folders,
// notes, reasons, text previews) reaches the page as text only, never as markup.
"use strict";

// ---------------------------------------------------------------- state

var ALLE_STATEN = ["goed", "deels", "overschreven", "onbekend"];
var SOORTEN = ["alle", "foto", "document", "video", "muziek", "archief", "ontwerp", "overig"];
var SOORT_TEKEN = { alle: "◎", foto: "🖼", document: "📄", video: "🎬", muziek: "🎵", archief: "🗜", ontwerp: "🎨", overig: "•" };
var HERKOMSTEN = ["alle", "snel", "diep", "prullenbak", "versie", "bestaand"];
var ALTIJD_GOED = ["prullenbak", "versie", "bestaand"];
var RING_OMTREK = 326.7;
// The text of the quick scan's batch reports: records done and records in the file table.
var SNEL_STAND = /^\d+ van \d+ records$/;
// The backend's answer to a preview that newer requests overtook before it was done.
var VOORBEELD_VERVANGEN = "Vervangen door een nieuwer voorbeeld";
// The shell reports files dropped on the window under these event names; the payload carries `paths`.
var SLEEP_EVENTS = { binnen: "slepen_binnen", buiten: "slepen_buiten", los: "slepen_los" };

var st = {
  info: null,
  schijven: [],
  keuze: null,
  diep: true,
  vrij: true,
  bezig: false,
  scanStart: 0,
  filter: { soort: "alle", staten: ALLE_STATEN.slice(), zoek: "", map: "", herkomst: "alle", sorteer: "staat", af: false },
  items: [],
  totaal: 0,
  gekozen: new Set(),
  gekozenGrootte: {},
  actief: null,
  weergave: "lijst",
  heeftResultaten: false
};
var vst = { paden: [], bezig: false };
var vrijBezig = new Set();
var taal = "nl";

// Page-internal bookkeeping that is not part of the state above.
var intern = {
  scherm: "start",
  scanKeuze: null,        // the choice the running or last scan was started with
  scanVraag: null,
  scanTitel: "scan_bezig",
  referentie: null,       // first deep report past 5 per mille: {tijd, promille}
  klok: null,             // 1000 ms timer of the elapsed time
  laatsteVoortgang: null,
  zachtGepland: null,     // pending soft reload
  zoekTimer: null,
  laadNr: 0,
  pagina: null,           // last answer of `resultaten`
  boom: null,             // last answer of `mappen`
  detailItem: null,
  herstel: null,          // the restore modal's state while it is open or running
  toastTimer: null,
  toastLezen: false,      // the toast shown must be read before another replaces it
  toastRij: [],           // toasts waiting for it: [text, ms, must be read]
  hertekenen: {},         // slot -> draws a part of the page from the texts of the current language
  blobs: [],              // blob addresses of previews, newest last
  duimen: new Map(),      // id -> {soort, url} of grid thumbnails
  duimRij: [],
  duimWerkers: 0,
  duimStart: false,
  duimPauze: 0,           // workers waiting until the details pane has its preview
  detailVragen: 0         // preview requests of the details pane still unanswered
};
