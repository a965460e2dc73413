// The page's start: the controls wired to their handlers, the program's
// session begun, and the interface scripts and tests use (window.form).

function wirePage() {
  wireInputs();
  element('note').addEventListener('close', () => form1.noteClosed());
  element('note').addEventListener('keydown', (event) => form1.keepFocusInNote(event));
  element('music-button').addEventListener('click', () => music.toggle());
  window.addEventListener('pointerdown', startMusicOnFirstGesture, true);
  window.addEventListener('keydown', startMusicOnFirstGesture, true);
  // A file dropped beside the file inputs would make the browser leave the
  // page for it.
  for (const type of ['dragover', 'drop']) {
    window.addEventListener(type, (event) => {
      if (!(event.target instanceof HTMLInputElement && event.target.type === 'file')) event.preventDefault();
    });
  }
}

// A screen narrower than the window, as a phone's, shows the window scaled
// down as a whole: the program's places stay, nothing is cut off, and the
// page never scrolls sideways. At its own size the window is moved onto
// whole pixels of the screen, as the program's window always stands:
// centred on an odd number of free pixels, its text would be drawn blurred.
function fitWindowToScreen() {
  const window1 = element('form1');
  const desk = element('desk');
  window1.style.zoom = '';
  window1.style.left = '';
  const padding = parseFloat(getComputedStyle(desk).paddingLeft) + parseFloat(getComputedStyle(desk).paddingRight);
  const scale = Math.min(1, (desk.clientWidth - padding) / window1.offsetWidth);
  if (scale < 1) {
    window1.style.zoom = String(scale);
    return;
  }
  const { left } = window1.getBoundingClientRect();
  const onPixels = Math.round(left * devicePixelRatio) / devicePixelRatio;
  if (onPixels !== left) window1.style.left = `${onPixels - left}px`;
}

// As the program's window stands before its start-up has run.
form1.setLabel1Text(pageFacts.waitingStatus);
music.setState('none');
fitWindowToScreen();
window.addEventListener('resize', fitWindowToScreen);
session.start();
wirePage();

const pageReady = Promise.all([programReady, session.ready]).then(() => {});
// A browser too old for the program's code (WebAssembly with its own
// exceptions and SIMD) says so rather than doing nothing.
pageReady.catch((error) => {
  form1.showNote(`This browser cannot run the patch program: ${error.message ?? error}`, { error: true });
});

window.form = Object.freeze({
  // Resolves once the program's code runs in the page and its worker.
  ready: pageReady,
  // Resolves once the program has handled everything asked of it so far.
  idle: () => session.idle(),
  renderSong,
  music: Object.freeze({
    get state() { return music.state; },
    report: () => music.report(),
  }),
});
