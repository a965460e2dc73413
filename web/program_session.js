// The page's side of the program's session (program_worker.js): requests
// go to the worker one at a time, in the order the user made them, as the
// program's message loop runs its handlers; the events that come back
// are applied to Form1 as they arrive.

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

const windowEvents = {
  Memo1Text: (bytes) => form1.setMemo1Text(programText(bytes)),
  Memo1Append: (bytes) => form1.appendMemo1Text(programText(bytes)),
  Caption: (bytes) => form1.setCaption(programText(bytes)),
  Label1Text: (bytes) => form1.setLabel1Text(programText(bytes)),
  Label1Colour: (_, rgb) => form1.setLabel1Colour([rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255]),
  PatchButton: (_, enabled) => form1.setPatchButtonEnabled(enabled !== 0),
  Records: (_, records) => form1.setRecordCount(records),
  Note: (bytes) => form1.showNote(programText(bytes)),
  LastChanceReport: (bytes) => form1.showNote(programText(bytes), { error: true }),
  Picture: (bytes) => form1.showPicture(bytes),
  Music: (bytes) => music.setModule(bytes),
  Progress: (_, fraction) => session.showProgress(fraction),
  Patched: (bytes) => patchedCopy.offer(session.targetName, bytes),
};

const session = {
  worker: null,
  ready: null,
  replies: new Map(),
  nextId: 0,
  // The last request in line; each begins when the one before has ended.
  line: Promise.resolve(),
  busy: 0,
  // What the last "Select file" picked, for the patched copy's name.
  targetName: null,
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
    if (message.type === 'event') {
      windowEvents[message.event]?.(message.bytes, message.number);
    } else if (message.type === 'ready') {
      if (message.failure === undefined) this.started.resolve(); else this.started.reject(new Error(message.failure));
    } else if (message.type === 'done') {
      this.replies.get(message.id)(message);
      this.replies.delete(message.id);
    }
  },

  // Queues prepare, then the request it returns (null for none); resolves
  // when the worker has run it.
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

  async fileRequest(type, file) {
    const bytes = await readFile(file);
    return { message: { type, file: { name: file.name, bytes: bytes.buffer } }, transfer: [bytes.buffer] };
  },

  openProgram(file) {
    this.hasProgram = true;
    return this.enqueue(() => this.fileRequest('program', file));
  },

  openSideFile(file) {
    return this.enqueue(() => this.fileRequest('side', file));
  },

  // The target from the file dialog, or null when it was cancelled.
  selectFile(file) {
    return this.enqueue(async () => {
      this.targetName = file?.name ?? null;
      if (file === null) return { message: { type: 'select', file: null } };
      return this.fileRequest('select', file);
    });
  },

  // A click that waited for the handler before it lands on the button as it
  // is then: once patched, "Patch!" is disabled and the click goes nowhere.
  patch() {
    return this.enqueue(() => (element('patch-button').disabled ? null : { message: { type: 'patch' } }));
  },

  about() {
    return this.enqueue(() => ({ message: { type: 'about' } }));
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

  // Resolves once every request made so far has run.
  idle() {
    return this.line;
  },
};
