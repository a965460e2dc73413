// The page's side of the maker's worker (maker_worker.js): the files go to
// it as they are chosen, and each make waits its turn there. The names of
// its inputs, reports, steps and outputs come from pakwright's core.

const makerWasmModule = WebAssembly.compile(decodeBase64(element('maker-wasm').textContent));

// What the page knows the core's names by; the core must know them all.
const kMakerInputsOfPage = ['Program', 'Page', 'Original', 'Modified', 'Ips', 'Picture', 'Music', 'Text'];
const kMakerOptionsOfPage = ['PictureFit', 'KeepTail', 'WithPage', 'Disjoint'];

const makerSession = {
  worker: null,
  ready: null,
  vocabulary: null,
  // The bits of make's options by their names.
  options: null,
  replies: new Map(),
  // Per job: what its reports go to.
  listeners: new Map(),
  nextId: 0,

  start() {
    this.worker = new Worker(dataUrlOfScript(element('maker-worker-source').textContent));
    this.worker.onmessage = ({ data }) => this.receive(data);
    this.ready = makerWasmModule.then((module) => new Promise((resolve, reject) => {
      this.started = { resolve, reject };
      this.worker.postMessage({ type: 'start', module });
    }));
  },

  receive(message) {
    if (message.type === 'ready') {
      const { inputs, options } = message.vocabulary;
      const missing = [...kMakerInputsOfPage.filter((name) => !inputs.includes(name)),
                       ...kMakerOptionsOfPage.filter((name) => !Object.hasOwn(options, name))];
      if (missing.length > 0) {
        this.started.reject(new Error(`the maker's core has no ${missing.join(', ')}`));
        return;
      }
      this.vocabulary = message.vocabulary;
      this.options = options;
      this.started.resolve();
    } else if (message.type === 'failed' && message.id === undefined) {
      this.started.reject(new Error(message.failure));
    } else if (message.type === 'report') {
      this.listeners.get(message.id)?.(message);
    } else {
      const reply = this.replies.get(message.id);
      this.replies.delete(message.id);
      this.listeners.delete(message.id);
      reply?.(message);
    }
  },

  // A message that the worker answers; resolves with its answer, and hands
  // the reports that come before it to onReport.
  ask(message, onReport = null, transfer = []) {
    return this.ready.then(() => new Promise((resolve, reject) => {
      const id = this.nextId++;
      this.replies.set(id, (reply) => {
        if (reply.type === 'failed') reject(new Error(reply.failure)); else resolve(reply);
      });
      if (onReport !== null) this.listeners.set(id, onReport);
      this.worker.postMessage({ ...message, id }, transfer);
    }));
  },

  // A file for an input (by its name in kMakerInputsOfPage), or null for
  // none; the worker reads it when a make needs it.
  setInput(input, file) {
    this.ready.then(() => this.worker.postMessage({ type: 'input', input, file }));
  },

  // The date text of a local time, in the form make takes.
  async dateText(date) {
    const parts = [date.getFullYear(), date.getMonth() + 1, date.getDate(), date.getHours(), date.getMinutes(),
                   date.getSeconds()];
    return (await this.ask({ type: 'dateText', parts })).text;
  },

  // Runs make: ship for the folder to ship (and its zip), else for the
  // preview. Resolves with { made, outputs, zip, memory }.
  make(ship, settings, onReport) {
    return this.ask({ type: 'make', ship, settings }, onReport);
  },
};
