// The patch program runs here, in the page's worker, on its own instance
// of the program's code: its files in memory, its handlers one at a time,
// so the page stays responsive while a large file is patched. Every
// operation on Form1 comes back to the page as an event, the moment it
// happens; a request ends with "done".

const nameEncoder = new TextEncoder();
const asciiDecoder = new TextDecoder('ascii');
let wasm = null;

function sendEvent(eventAddress, eventLength, bytesAddress, length, number) {
  const memory = wasm.bytes();
  const event = asciiDecoder.decode(memory.subarray(eventAddress, eventAddress + eventLength));
  const bytes = memory.slice(bytesAddress, bytesAddress + length);
  postMessage({ type: 'event', event, bytes, number }, [bytes.buffer]);
}

function withName(name, use) {
  return wasm.withBytes(nameEncoder.encode(name), use);
}

// A file's bytes into the session, then the call that names it.
function receive({ name, bytes }, arrived) {
  const data = new Uint8Array(bytes);
  const address = wasm.exports.WebReceiveBytes(data.length);
  if (address === 0 && data.length > 0) {
    throw new RangeError(`there is not enough memory for ${name} (${data.length} bytes)`);
  }
  wasm.bytes().set(data, address);
  withName(name, (address, count) => arrived(address, count));
}

const requests = {
  program(message) {
    receive(message.file, wasm.exports.WebProgramArrived);
    wasm.exports.WebStartProgram();
  },
  side(message) {
    receive(message.file, wasm.exports.WebSideFileArrived);
    wasm.exports.WebStartProgram();
  },
  select(message) {
    if (message.file !== null) receive(message.file, wasm.exports.WebTargetArrived);
    wasm.exports.WebSelectFile(message.file === null ? 0 : 1);
  },
  patch() { wasm.exports.WebPatch(); },
  about() { wasm.exports.WebAbout(); },
};

onmessage = async ({ data: message }) => {
  if (message.type === 'start') {
    try {
      wasm = await FormWasm.instantiate(message.module, sendEvent);
      postMessage({ type: 'ready' });
    } catch (error) {
      postMessage({ type: 'ready', failure: String(error.message ?? error) });
    }
    return;
  }
  try {
    requests[message.type](message);
    postMessage({ type: 'done', id: message.id });
  } catch (error) {
    postMessage({ type: 'done', id: message.id, failure: String(error.message ?? error) });
  }
};
