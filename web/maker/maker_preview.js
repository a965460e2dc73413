// The preview: the patch program as the inputs stand, made by the core
// without its page, and run in the page's own program session, so that
// form.html's window layer draws what the end user will see: the picture
// the program carries, the caption, the information text, and the music in
// the audio worklet. Its figures come from the make.

const preview = {
  // The make of the preview in flight, and whether the inputs changed
  // since it began.
  running: null,
  wanted: false,

  request() {
    this.wanted = true;
    this.running ??= this.run();
  },

  async run() {
    try {
      while (this.wanted) {
        this.wanted = false;
        const work = makerWork.begin(false);
        try {
          const result = await makerSession.make(false, makerInputs.settings(), (report) => work.report(report));
          work.end(result);
          if (result.made) this.show(result.outputs, work.records, work.identity);
        } catch (error) {
          work.failed(error);
        }
      }
    } finally {
      this.running = null;
    }
  },

  // The made program starts afresh with exactly the side files made with
  // it: none from before stays.
  show(outputs, records, identity) {
    const byKind = (kind) => outputs.find((output) => output.kind === kind) ?? null;
    const program = byKind('Program');
    const asFile = (output) => new File([output.bytes], output.name);
    session.raise(PageEvent.SideFilesCleared);
    session.openProgram(asFile(program));
    for (const kind of ['Text', 'Music']) {
      const side = byKind(kind);
      if (side !== null) session.raise(PageEvent.SideFileChosen, { file: asFile(side) });
    }
    const hasMusic = byKind('Music') !== null;
    session.enqueue(async () => {
      if (!hasMusic) music.forget();
      return null;
    });
    const figures = records < 0
      ? `${program.name}: ${program.bytes.length.toLocaleString('en')} bytes, no patch yet`
      : `${program.name}: ${program.bytes.length.toLocaleString('en')} bytes, ` +
        `${records.toLocaleString('en')} record${records === 1 ? '' : 's'}`;
    // What the program checks the file it patches against, when it does.
    element('maker-figures').textContent = identity === null ? figures : `${figures}\n${identity}`;
  },
};
