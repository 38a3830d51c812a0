// The page's bridge to the program: window.norvi. Injected at document start in the main frame,
// before the page's own scripts. Everything goes through the one message channel "norvi"; the
// program answers every message with a JSON text {"ok": value} or {"fout": text}.
(function (logboek) {
  'use strict';
  if (window.norvi) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const kanaal = handlers && handlers.norvi;
  if (!kanaal) return;
  const post = kanaal.postMessage.bind(kanaal);
  const log = logboek ? (tekst) => { try { handlers.norvi_log.postMessage(String(tekst)); } catch (e) { /* no log */ } } : () => {};

  // Lone surrogates cannot cross as UTF-8; they become U+FFFD, as names from disks do.
  const heel = (_sleutel, waarde) =>
    typeof waarde === 'string' && typeof waarde.toWellFormed === 'function' ? waarde.toWellFormed() : waarde;

  function vraag(bericht) {
    return post(JSON.stringify(bericht, heel)).then((tekst) => {
      const antwoord = JSON.parse(tekst);
      if (Object.prototype.hasOwnProperty.call(antwoord, 'fout')) throw antwoord.fout;
      return antwoord.ok;
    });
  }

  function invoke(naam, args) {
    const tekst = JSON.stringify(args === undefined ? {} : args, heel);
    const belofte = vraag({ soort: 'invoke', naam: String(naam), args: tekst === undefined ? 'null' : tekst });
    if (logboek) {
      belofte.then((w) => log('invoke ' + naam + ' ok ' + JSON.stringify(w)),
                   (f) => log('invoke ' + naam + ' fout ' + f));
    }
    return belofte;
  }

  const luisteraars = new Map();  // event name -> Set of handlers

  function listen(naam, handler) {
    if (typeof handler !== 'function') throw new TypeError('handler is geen functie');
    const sleutel = String(naam);
    if (!luisteraars.has(sleutel)) luisteraars.set(sleutel, new Set());
    // Wrapped, so that the same handler listening twice is two listeners, each stopped on its own.
    const eigen = (gebeurtenis) => handler(gebeurtenis);
    luisteraars.get(sleutel).add(eigen);
    return () => {
      const set = luisteraars.get(sleutel);
      if (set) set.delete(eigen);
    };
  }

  // Called by the program, in the order the events were sent; the payload arrives as JSON text.
  function bezorg(naam, json) {
    let payload;
    try { payload = JSON.parse(json); } catch (e) { return; }
    log('gebeurtenis ' + naam + ' ' + json);
    const set = luisteraars.get(naam);
    if (!set) return;
    for (const handler of Array.from(set)) {
      try { handler({ event: naam, payload }); } catch (e) { setTimeout(() => { throw e; }); }
    }
  }
  Object.defineProperty(window, '__norvi_bezorg', { value: bezorg, writable: false, configurable: false, enumerable: false });

  const venster = Object.freeze({
    minimaliseer: () => vraag({ soort: 'venster', doe: 'minimaliseer' }),
    wissel_maximaal: () => vraag({ soort: 'venster', doe: 'wissel_maximaal' }),
    sluit: () => vraag({ soort: 'venster', doe: 'sluit' }),
    sleep: () => vraag({ soort: 'venster', doe: 'sleep' }),
  });

  const dialoog = Object.freeze({
    // {titel, map, meerdere, mappen, filters: [{naam, extensies}]} -> null, a path, or a list of paths
    open: (opties) => vraag({ soort: 'dialoog', opties: opties === undefined ? {} : opties }),
  });

  Object.defineProperty(window, 'norvi', {
    value: Object.freeze({ invoke, listen, venster, dialoog }),
    writable: false, configurable: false, enumerable: true,
  });

  // Drag regions: a press on an element marked data-norvi-sleep (not on a control inside it) moves
  // the window; a double click there toggles maximise.
  const bediening = 'button, input, select, textarea, a, label, [data-norvi-geen-sleep]';
  window.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || !(e.target instanceof Element)) return;
    const streek = e.target.closest('[data-norvi-sleep]');
    if (!streek || e.target.closest(bediening)) return;
    e.preventDefault();
    if (e.detail === 2) venster.wissel_maximaal(); else venster.sleep();
  }, true);

  if (logboek) log('brug klaar');
})
