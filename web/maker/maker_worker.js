// pakwright's make runs here, in the maker page's worker, on pakwright's
// core built to WebAssembly: the page hands in the files as they are
// chosen, and asks for a preview or the folder to ship; every step,
// warning and refusal goes back the moment it happens. The folder to ship
// is zipped here too (fflate), so the page stays responsive throughout.

const encoder = new TextEncoder();
const decoder = new TextDecoder();
let wasm = null;
let vocabulary = null;
// The job running now: its id, and the outputs it has made so far.
let job = null;
// Files chosen since the last make, by input name: a File, or null for one
// taken away. They are read only when a make needs them.
const pending = new Map();

function textAt(address) {
  const memory = wasm.bytes();
  let end = address;
  while (memory[end] !== 0) end++;
  return decoder.decode(memory.subarray(address, end));
}

function report(number, textAddress, textLength, bytesAddress, length, value) {
  const memory = wasm.bytes();
  const name = vocabulary.reports[number];
  const text = decoder.decode(memory.subarray(textAddress, textAddress + textLength));
  if (name === 'Output') {
    // A copy: the core's memory goes again once the make is over.
    job.outputs.push({ name: text, kind: vocabulary.outputKinds[value],
                       bytes: memory.slice(bytesAddress, bytesAddress + length) });
    return;
  }
  postMessage({ type: 'report', id: job.id, report: name, text, number: value });
}

function imports() {
  const base = FormWasm.imports();
  base.env.form_maker_report = report;
  return base;
}

async function start(module) {
  wasm = new FormWasm(await WebAssembly.instantiate(module, imports()));
  vocabulary = JSON.parse(textAt(wasm.exports.MakerVocabulary()));
  return vocabulary;
}

// The files chosen since the last make, into the core's memory: each old
// one goes before its successor comes.
async function takePending() {
  for (const [name, file] of pending) {
    pending.delete(name);
    const input = vocabulary.inputs.indexOf(name);
    if (input < 0) throw new Error(`the maker has no input ${name}`);
    if (file === null) {
      wasm.exports.MakerDropInput(input);
      continue;
    }
    wasm.exports.MakerDropInput(input);
    const bytes = file instanceof Uint8Array ? file : new Uint8Array(await file.arrayBuffer());
    const fileName = encoder.encode(file.name ?? name);
    const address = wasm.withBytes(fileName, (at, count) =>
      wasm.exports.MakerReceiveInput(input, bytes.length, at, count));
    if (address === 0) throw new RangeError(`there is not enough memory for ${file.name} (${bytes.length} bytes)`);
    wasm.bytes().set(bytes, address);
  }
}

// The folder to ship, in the order a reader of the zip looks for it: the
// program, its music and text, and its page; under the program's name.
const kZipOrder = ['Program', 'Music', 'Text', 'Page'];

// "MM/DD/YYYY H:MM:SS" as a local time: the zip's entries carry the
// creation date.
function dateOf(text) {
  const [month, day, year, hour, minute, second] = text.split(/[/ :]/).map(Number);
  return new Date(year, month - 1, day, hour, minute, second);
}

function zipOf(outputs, folder, date) {
  const entries = {};
  const mtime = dateOf(date);
  for (const kind of kZipOrder) {
    for (const output of outputs.filter((file) => file.kind === kind)) {
      entries[`${folder}/${output.name}`] = [output.bytes, { mtime }];
    }
  }
  return fflate.zipSync(entries, { level: kZipLevel });
}

// Stored, not deflated: a patch of any size hardly shrinks, nor the page's
// base64 of it by more than a quarter, and deflating a folder of a 16 MB
// file's patch took four times as long as making it.
const kZipLevel = 0;

async function make({ id, ship, settings }) {
  await takePending();
  job = { id, outputs: [] };
  try {
    const name = encoder.encode(settings.name);
    const date = encoder.encode(settings.date);
    const made = wasm.withBytes(name, (nameAt, nameCount) => wasm.withBytes(date, (dateAt, dateCount) =>
      wasm.exports.MakerMake(ship ? 1 : 0, nameAt, nameCount, dateAt, dateCount, settings.options))) !== 0;
    const outputs = job.outputs;
    const reply = { type: 'done', id, made, outputs, memory: wasm.exports.memory.buffer.byteLength };
    const transfer = outputs.map((output) => output.bytes.buffer);
    if (made && ship) {
      postMessage({ type: 'report', id, report: 'StepBegins', number: -1 });
      const program = outputs.find((output) => output.kind === 'Program').name;
      const folder = program.replace(/\.exe$/, '');
      const zip = zipOf(outputs, folder, settings.date);
      reply.zip = { name: `${folder}.zip`, bytes: zip };
      transfer.push(zip.buffer);
    }
    postMessage(reply, transfer);
  } finally {
    job = null;
  }
}

const handlers = {
  start: async ({ module }) => postMessage({ type: 'ready', vocabulary: await start(module) }),
  input: ({ input, file }) => { pending.set(input, file); },
  make,
  dateText: ({ id, parts }) => {
    postMessage({ type: 'done', id, text: textAt(wasm.exports.MakerDateText(...parts)) });
  },
};

// One message at a time, in the order the page sent them: a file chosen
// before "Make" is in the make.
let line = Promise.resolve();
onmessage = ({ data: message }) => {
  line = line.then(() => handlers[message.type](message)).catch((error) => {
    postMessage({ type: 'failed', id: message.id, failure: String(error.message ?? error) });
  });
};
