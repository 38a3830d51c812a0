// The smallest page: shows what the program was started with.
'use strict';
(function () {
  const regel = (naam, waarde) => {
    const dt = document.createElement('dt');
    dt.textContent = naam;
    const dd = document.createElement('dd');
    dd.textContent = typeof waarde === 'string' ? waarde : JSON.stringify(waarde);
    document.getElementById('info').append(dt, dd);
  };
  function toon(info) {
    document.getElementById('versie').textContent = info.versie;
    regel('Beheerder', info.beheerder ? 'ja' : 'nee');
    regel('Schijf', info.start_schijf);
    regel('Kopie', info.start_kopie);
    regel('Vernietigen', info.start_vernietig);
    regel('Soorten', info.soorten);
  }
  document.addEventListener('DOMContentLoaded', () => {
    if (!window.norvi) return;
    document.getElementById('min').addEventListener('click', () => window.norvi.venster.minimaliseer());
    document.getElementById('max').addEventListener('click', () => window.norvi.venster.wissel_maximaal());
    document.getElementById('sluit').addEventListener('click', () => window.norvi.venster.sluit());
    window.norvi.listen('vernietig_paden', (e) => regel('Vernietigen', e.payload));
    window.norvi.invoke('info', {}).then(toon, (fout) => {
      document.getElementById('fout').textContent = String(fout);
    });
  });
})();
