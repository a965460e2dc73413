// The maker's page: its worker begun with form.exe and form.html, the
// preview's program session begun, the inputs and "Make" wired, and the
// interface scripts and tests use (window.maker).

const maker = {
  making: null,
  memory: 0,

  async make() {
    const button = element('make-button');
    button.disabled = true;
    makerDownloads.clear();
    const work = makerWork.begin(true);
    try {
      const settings = makerInputs.settings();
      settings.options |= makerSession.options.WithPage;
      const result = await makerSession.make(true, settings, (report) => work.report(report));
      this.memory = result.memory;
      work.end(result);
      if (result.made) makerDownloads.offer(result.zip, result.outputs);
    } catch (error) {
      work.failed(error);
    } finally {
      button.disabled = false;
    }
  },

  // Resolves once the page has done everything asked of it so far: the
  // make, the preview and the preview's program.
  async idle() {
    for (;;) {
      const running = [this.making, preview.running].filter((work) => work !== null);
      if (running.length === 0) break;
      await Promise.all(running);
    }
    await session.idle();
  },
};

function startMaker() {
  makerSession.start();
  // The program the outputs are made of, and the page made beside it.
  makerSession.setInput('Program', new File([decodeBase64(element('maker-form-exe').textContent)], 'form.exe'));
  makerSession.setInput('Page', new File([decodeBase64(element('maker-form-page').textContent)], 'form.html'));
  form1.setLabel1Text(pageFacts.waitingStatus);
  music.setState('none');
  session.start();
  wireForm1Controls();
  element('note').addEventListener('close', () => form1.noteClosed());
  element('note').addEventListener('keydown', (event) => form1.keepFocusInNote(event));
  element('music-button').addEventListener('click', () => music.toggle());
  // As the end user's page: the first click or key after the music is
  // there starts it.
  window.addEventListener('pointerdown', startMusicOnFirstGesture, true);
  window.addEventListener('keydown', startMusicOnFirstGesture, true);
  makerInputs.onChange = () => preview.request();
  makerInputs.wire();
  element('make-button').addEventListener('click', () => {
    maker.making ??= maker.make().finally(() => { maker.making = null; });
  });
  return Promise.all([programReady, session.ready, makerSession.ready]).then(async () => {
    checkStepTexts(makerSession.vocabulary.steps);
    if (element('date-input').value === '') element('date-input').value = await makerSession.dateText(new Date());
    preview.request();
  });
}

const makerReady = startMaker();
makerReady.catch((error) => {
  form1.showNote(`This browser cannot run the maker: ${error.message ?? error}`, { error: true });
});

window.maker = Object.freeze({
  // Resolves once the core runs in the worker and the first preview is asked for.
  ready: makerReady,
  idle: () => maker.idle(),
  renderSong,
  music: Object.freeze({
    get state() { return music.state; },
    // The module the preview plays.
    get module() { return music.module; },
    report: () => music.report(),
  }),
  // The worker's WebAssembly memory after the last "Make", in bytes: it
  // never shrinks, so this is its peak.
  get workerMemory() { return maker.memory; },
});
