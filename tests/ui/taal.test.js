"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const vm = require("vm");
const { execFileSync } = require("child_process");
const { openPagina, sluitPagina } = require("./hulp");
const { voorbeeldOpzet } = require("./voorbeeld");

const UI = path.resolve(__dirname, "../../ui");
const SLEUTELS = ("van tab_herstel tab_resultaten tab_uitleg tab_over beheerder_ja beheerder_nee start_titel start_uitleg snel_titel snel_uitleg " +
  "diep_titel diep_uitleg alleen_vrij kies_eerst zoeken gekozen prullenbak prullenbak_sub kopie kopie_sub schijf_lokaal schijf_usb schijf_sd " +
  "vrij_van m_ssd_t m_ssd m_sys_t m_sys m_admin_t m_admin m_admin_knop m_fs m_kopie_t m_kopie scan_bezig scan_klaar scan_gestopt fase_snel " +
  "fase_diep fase_prullenbak gevonden verstreken resterend bekijk_nu stoppen bekijk soort staat herkomst mappen alles s_alle s_foto " +
  "s_document s_video s_muziek s_archief s_ontwerp s_overig st_goed st_deels st_overschreven st_onbekend zoek_ph k_naam k_map k_grootte " +
  "k_datum k_staat meer nieuwe_scan herstellen res_info sel sel_geen kies_bestand leeg_geen_scan leeg_filter d_map d_grootte d_datum " +
  "d_herkomst d_info d_kop_ok d_kop_nok d_goed d_deels d_overschreven d_onbekend d_onbekend_snel d_prullenbak herstel_dit vb_nul vb_geen " +
  "vb_map vb_laden h_titel h_uitleg h_kies h_structuur h_start h_annuleer h_zelfde h_ruimte h_bezig h_klaar h_klaar_tekst h_nul h_fouten " +
  "h_open h_sluit h_kies_titel nog_bezig u_titel u_intro u_snel u_diep u_doe u_doe1 u_doe2 u_doe3 u_doe4 u_niet u_niet1 u_niet2 u_niet3 " +
  "u_ssd_t u_ssd u_staat_t s_goed_l s_deels_l s_over_l s_onb_l over_tekst over_soorten over_veilig over_v1 over_v2 over_v3 over_v4 partitie " +
  "geheel klaar_melding vb_te_groot taal_uitleg menu_tekst zoeken_uitleg nieuwe_scan_uitleg herstellen_uitleg lijst_uitleg raster_uitleg " +
  "v_bestanden_uitleg v_map_uitleg stoppen_uitleg bekijk_uitleg tab_wissen beheerder_ja_uitleg beheerder_nee_uitleg schijf_net netmap " +
  "netmap_sub netmap_titel toestel toestel_sub toestel_uitleg toestel_admin toestel_geen schijf_nr toestel_heel toestel_heel_sub m_map_t " +
  "m_map opt_versies opt_bestaand h_versie h_bestaand fase_versies info_map info_schaduw d_versie d_bestaand wis_knop wis_knop_uitleg " +
  "w_titel w_uitleg w_ssd p1 p1_u p3 p3_u p7 p7_u v_zeker w_start w_bezig w_klaar w_in_gebruik_t w_in_gebruik w_verslag w_bezet w_niet " +
  "v_titel v_intro v_kies_t v_bestanden v_map v_sleep v_sleep_tab v_passen v_start v_bevestig_t v_bevestig v_bezig v_n v_klaar vr_titel " +
  "vr_uitleg vr_start vrij_kort vr_al vr_bezig_t vr_bezig vr_bevestig vr_fase_vullen vr_fase_overschrijven vr_fase_controleren " +
  "vr_fase_opruimen vr_verslag vr_ctrl_ok vr_ctrl_cache vr_gestopt vr_klaar vr_fout v_eerlijk_t v_e1 v_e2 v_e3 v_e4 v_e5 u_net_t u_net " +
  "u_wis_t u_wis").split(" ");
// The backend's answers to a restart as administrator that did not happen, in the page's language.
const EXTRA = ["herstart_geweigerd", "herstart_niet_hier"];
const TALEN = ["nl", "en", "fr", "de", "es", "it", "pt", "pl", "ru", "ar", "ro", "tr", "ja", "zh", "hi"];

function laadTabel() {
  const c = {};
  vm.createContext(c);
  for (const f of ["taal.js", "talen.js"]) vm.runInContext(fs.readFileSync(path.join(UI, f), "utf8"), c, { filename: f });
  return c;
}
const plekken = (s) => (s.match(/\{\w+\}/g) || []).sort();

test("elke taal heeft de 244 sleutels en de extra's met precies de plaatshouders van het Nederlands", async () => {
  assert.strictEqual(SLEUTELS.length, 244);
  SLEUTELS.push(...EXTRA);
  const { TEKSTEN, TAALNAMEN } = laadTabel();
  assert.deepStrictEqual(Object.keys(TAALNAMEN), TALEN);
  assert.deepStrictEqual(Object.keys(TEKSTEN).sort(), TALEN.slice().sort());
  for (const taal of TALEN) {
    assert.deepStrictEqual(Object.keys(TEKSTEN[taal]), SLEUTELS, taal);
    for (const k of SLEUTELS) {
      const tekst = TEKSTEN[taal][k];
      assert.ok(typeof tekst === "string" && tekst.trim() !== "", `${taal}.${k} is empty`);
      assert.deepStrictEqual(plekken(tekst), plekken(TEKSTEN.nl[k]), `${taal}.${k}`);
      if (TEKSTEN.nl[k].includes("NorviSalv")) assert.ok(tekst.includes("NorviSalv"), `${taal}.${k} lost the product name`);
    }
    if (taal !== "nl" && taal !== "en") {
      const zelfde = SLEUTELS.filter((k) => TEKSTEN[taal][k] === TEKSTEN.en[k]).length;
      assert.ok(zelfde < 25, `${taal} repeats ${zelfde} English texts`);
    }
  }
  assert.strictEqual(TEKSTEN.nl.m_fs, "Bestandssysteem {fs}: de snelle scan werkt alleen op NTFS, de diepe scan wel.");
  assert.strictEqual(TEKSTEN.en.d_kop_nok, "✖ The start doesn't match a {e} file: probably overwritten.");
}, { zonderPagina: true });

test("talen.js is gemaakt uit de bronbestanden en zegt dat bovenaan", async () => {
  const eerste = fs.readFileSync(path.join(UI, "talen.js"), "utf8").split("\n")[0];
  assert.match(eerste, /generated, do not edit by hand/);
  execFileSync("python3", [path.resolve(__dirname, "../../ontwerp/vertaal_app.py"), "--controleer"], { stdio: "pipe" });
}, { zonderPagina: true });

test("startkeuze van de taal: Braziliaans Portugees, Zweeds en een bewaarde keuze", async ({ browser, basis }) => {
  const gevallen = [
    [{ locale: "pt-BR" }, "pt", "Recuperar"],
    [{ locale: "sv-SE" }, "en", "Recover"],
    [{ locale: "fr-FR", opslag: { nv_taal: "de" } }, "de", "Wiederherstellen"],
    [{ locale: "fr-FR", opslag: { nv_taal: "xx" } }, "en", "Recover"]
  ];
  for (const [opzet, taal, tab] of gevallen) {
    const p = await openPagina(browser, basis, Object.assign(voorbeeldOpzet(), opzet));
    try {
      assert.strictEqual(await p.page.getAttribute("html", "lang"), taal, JSON.stringify(opzet));
      assert.strictEqual(await p.tekst('[data-tab="start"]'), tab);
      assert.strictEqual(await p.page.locator("#taalkeuze").inputValue(), taal);
      const menu = await p.roepen("menu_tekst");
      assert.strictEqual(menu.length, 1);
      assert.ok(menu[0].tekst.includes("NorviSalv"));
    } finally {
      await sluitPagina(p);
    }
  }
}, { zonderPagina: true });

test("Arabisch van rechts naar links, titelbalk en tabs blijven links-rechts", async (p) => {
  assert.deepStrictEqual(await p.teksten("#taalkeuze option"),
    ["Nederlands", "English", "Français", "Deutsch", "Español", "Italiano", "Português", "Polski", "Русский", "العربية", "Română", "Türkçe", "日本語", "中文", "हिन्दी"]);
  await p.klik('[data-kaart="schijf:E"]');
  await p.page.locator("#taalkeuze").selectOption("ar");
  await p.rust();
  assert.strictEqual(await p.page.getAttribute("html", "dir"), "rtl");
  assert.strictEqual(await p.page.getAttribute("html", "lang"), "ar");
  const stand = await p.page.evaluate(() => ({
    balk: getComputedStyle(document.getElementById("titelbalk")).direction,
    tabs: Array.from(document.querySelectorAll(".tab")).map((t) => t.getBoundingClientRect().left),
    kaart: getComputedStyle(document.getElementById("schijven")).direction
  }));
  assert.strictEqual(stand.balk, "ltr");
  assert.deepStrictEqual(stand.tabs, stand.tabs.slice().sort((a, b) => a - b), "tabs keep their order");
  assert.strictEqual(stand.kaart, "rtl");
  assert.strictEqual(await p.tekst('[data-tab="start"]'), "الاستعادة");
  assert.ok((await p.tekst("#gekozen")).startsWith("المختار:"), "the choice is redrawn");
  assert.strictEqual(await p.tekst("#sel-tekst"), "لم يُحدد شيء");
  assert.strictEqual(await p.page.getAttribute("#zoek", "placeholder"), "ابحث بالاسم أو المجلد…");
  assert.strictEqual(await p.page.getAttribute("#taalkeuze", "title"), "اختر لغة NorviSalv");
  assert.deepStrictEqual(await p.teksten('#scherm-wissen [data-t="p1"]'), ["أصفار، مرة واحدة", "أصفار، مرة واحدة"]);
  await p.page.locator("#taalkeuze").selectOption("en");
  await p.rust();
  assert.strictEqual(await p.page.getAttribute("html", "dir"), "ltr");
  assert.deepStrictEqual((await p.roepen("menu_tekst")).map((a) => a.tekst),
    ["Veilig verwijderen met NorviSalv", "حذف آمن باستخدام NorviSalv", "Securely delete with NorviSalv"]);
  assert.strictEqual(await p.page.evaluate(() => localStorage.getItem("nv_taal")), "en");
  assert.strictEqual(await p.tekst('[data-kaart="schijf:E"] .kaart-naam'), "Local drive (E:)");
}, { opzet: voorbeeldOpzet() });

test("een falende menu_tekst verandert niets aan de pagina", async (p) => {
  await p.page.locator("#taalkeuze").selectOption("ja");
  await p.rust();
  assert.strictEqual(await p.page.getAttribute("html", "lang"), "ja");
  assert.strictEqual(await p.tekst('[data-tab="over"]'), "情報");
  assert.strictEqual((await p.roepen("menu_tekst")).length, 2);
}, { opzet: voorbeeldOpzet({ antwoorden: Object.assign({}, voorbeeldOpzet().antwoorden, { menu_tekst: { fout: "register dicht" } }) }) });

test("t: terugval per taal en plaatshouders", async (p) => {
  const uit = await p.page.evaluate(() => {
    const r = [t("gekozen"), t("gekozen", { x: "E:", y: "z" }), t("bestaat_niet"), t("constructor"), t("toString")];
    taal = "fr";
    delete TEKSTEN.fr.k_naam;
    r.push(t("k_naam"));
    delete TEKSTEN.en.k_naam;
    r.push(t("k_naam"));
    r.push(t("vr_fase_vullen", { p: 2, n: 7 }));
    r.push(t("gekozen", { x: "{x}" }));
    taal = "nl";
    return r;
  });
  assert.deepStrictEqual(uit, ["Gekozen: ", "Gekozen: E:", "bestaat_niet", "constructor", "toString", "Name", "Naam",
    "Passe 2 sur 7 : remplissage de l'espace libre", "Choisi : {x}"]);
}, { opzet: voorbeeldOpzet() });
