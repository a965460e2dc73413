// The page's side of the program's session (program_worker.js): the page's
// events go to the worker one at a time, in the order the user made them,
// as the program's message loop runs its handlers; the window operations
// that come back are applied as they arrive.

// Work that takes longer than this shows its progress.
const kProgressDelayMs = 250;

// The program's texts are 8-bit ANSI, but the file names in them come
// from the page as UTF-8: a text that reads as UTF-8 is taken as such.
const strictUtf8 = new TextDecoder('utf-8', { fatal: true });
function programText(bytes) {
  try {
    return strictUtf8.decode(bytes);
  } catch {
    return ansi.decode(bytes);
  }
}

const windowOperations = handlersOfOperations({
  SetMemo1Text: ({ text }) => form1.setMemo1Text(text),
  AppendMemo1Text: ({ text }) => form1.appendMemo1Text(text),
  SetCaption: ({ text }) => form1.setCaption(text),
  SetLabel1Text: ({ text }) => form1.setLabel1Text(text),
  SetLabel1FontColour: ({ number: rgb }) => form1.setLabel1Colour([rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255]),
  SetPatchButtonEnabled: ({ number: enabled }) => form1.setPatchButtonEnabled(enabled !== 0),
  ShowRecordCount: ({ number: records }) => form1.setRecordCount(records),
  ShowNote: ({ text }) => form1.showNote(text),
  // The program's handler has ended at the question: the answer is an
  // event of its own.
  AskQuestion: ({ text }) => form1.askQuestion(text).then((yes) => {
    session.raise(PageEvent.QuestionAnswered, { number: yes ? 1 : 0 });
  }),
  ShowLastChanceReport: ({ text }) => form1.showNote(text, { error: true }),
  ShowPicture: ({ bytes }) => form1.showPicture(bytes),
  PlayMusic: ({ bytes }) => music.setModule(bytes),
  RefuseMusic: ({ text }) => music.refuse(text),
  RefuseProgram: ({ text }) => {
    session.hasProgram = false;
    music.forget();
    form1.refuseProgram(text);
  },
  ShowProgress: ({ number: fraction }) => session.showProgress(fraction),
  OfferPatchedCopy: ({ text: name, bytes }) => patchedCopy.offer(name, bytes),
});

const session = {
  worker: null,
  ready: null,
  replies: new Map(),
  nextId: 0,
  // The last event in line; each begins when the one before has ended.
  line: Promise.resolve(),
  busy: 0,
  hasProgram: false,

  start() {
    this.worker = new Worker(dataUrlOfScript(element('program-worker-source').textContent));
    this.worker.onmessage = ({ data }) => this.receive(data);
    this.ready = wasmModule.then((module) => new Promise((resolve, reject) => {
      this.started = { resolve, reject };
      this.worker.postMessage({ type: 'start', module });
    }));
  },

  receive(message) {
    if (message.type === 'operation') {
      const { operation, text, bytes, number } = message;
      windowOperations[operation]({ text: programText(text), bytes, number });
    } else if (message.type === 'ready') {
      if (message.failure === undefined) this.started.resolve(); else this.started.reject(new Error(message.failure));
    } else if (message.type === 'done') {
      this.replies.get(message.id)(message);
      this.replies.delete(message.id);
    }
  },

  // Queues prepare, then the message it returns for the worker (null for
  // none); resolves when the worker has run it.
  enqueue(prepare) {
    this.line = this.line.then(async () => {
      await this.ready;
      this.beginBusy();
      try {
        const request = await prepare();
        if (request === null) return;
        const { message, transfer = [] } = request;
        const reply = await new Promise((resolve) => {
          const id = this.nextId++;
          this.replies.set(id, resolve);
          this.worker.postMessage({ ...message, id }, transfer);
        });
        if (reply.failure !== undefined) throw new Error(reply.failure);
      } finally {
        this.endBusy();
      }
    }).catch((error) => {
      // Only a fault of the page itself ends here: a file the browser cannot
      // read, or no memory for it.
      form1.showNote(`The page could not go on: ${error.message ?? error}`, { error: true });
    });
    return this.line;
  },

  // Queues an event of the page (PageEvent), with the file the user chose
  // for it. A click of a button that has been disabled by the time its
  // turn comes goes nowhere, as in the program's window.
  raise(event, { file = null, button = null, number = 0 } = {}) {
    return this.enqueue(async () => {
      if (button?.disabled) return null;
      const message = { type: 'event', event, number, file: null };
      if (file === null) return { message };
      const bytes = await readFile(file);
      return { message: { ...message, file: { name: file.name, bytes: bytes.buffer } }, transfer: [bytes.buffer] };
    });
  },

  openProgram(file) {
    this.hasProgram = true;
    return this.raise(PageEvent.ProgramChosen, { file });
  },

  // While the program works the page shows it: the cursor at once, and the
  // progress in place of the line under the buttons once it takes long.
  beginBusy() {
    this.busy++;
    element('form1').setAttribute('aria-busy', 'true');
    this.progressTimer ??= setTimeout(() => {
      element('progress').hidden = false;
      element('original-note').hidden = true;
    }, kProgressDelayMs);
  },

  endBusy() {
    if (--this.busy > 0) return;
    element('form1').removeAttribute('aria-busy');
    clearTimeout(this.progressTimer);
    this.progressTimer = undefined;
    element('progress').hidden = true;
    element('progress').removeAttribute('value');
    element('original-note').hidden = false;
  },

  showProgress(fraction) {
    element('progress').value = fraction;
  },

  // Resolves once every event raised so far has run, the answer to a
  // question just closed included.
  async idle() {
    await form1.settled();
    return this.line;
  },
};
