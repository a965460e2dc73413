// The page's start: the controls wired to their handlers, and the
// interface scripts and tests use (window.form).

function wirePage() {
  const patchInput = element('patch-input');
  patchInput?.addEventListener('change', () => {
    sideFiles.program = patchInput.files[0] ?? null;
    showInformation();
  });
  const sideInput = element('side-input');
  sideInput?.addEventListener('change', () => takeSideFiles([...sideInput.files]));
  element('select-file-button').addEventListener('click', () => element('target-input').click());
  element('about-button').addEventListener('click', () => {
    if (program !== null) form1.showNote(keptText(() => program.exports.WebAboutText(), ansi));
  });
  element('note').addEventListener('close', () => form1.noteClosed());
  element('music-button').addEventListener('click', () => music.toggle());
  window.addEventListener('pointerdown', startMusicOnFirstGesture, true);
  window.addEventListener('keydown', startMusicOnFirstGesture, true);
}

form1.setLabel1(kWaitingStatus);
wirePage();
programReady.then(showInformation);

window.form = Object.freeze({
  // Resolves once the program's code runs in the page.
  ready: programReady,
  renderSong,
  music: Object.freeze({
    get state() { return music.state; },
    report: () => music.report(),
  }),
});
