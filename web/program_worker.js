// The patch program runs here, in the page's worker, on its own instance
// of the program's code: its files in memory, its handlers one at a time,
// so the page stays responsive while a large file is patched. Each event
// of the page goes in through the program's one entry; every window
// operation comes back to the page the moment it happens; an event ends
// with "done".

const nameEncoder = new TextEncoder();
let wasm = null;

function sendOperation(operation, textAddress, textLength, bytesAddress, length, number) {
  const memory = wasm.bytes();
  const text = memory.slice(textAddress, textAddress + textLength);
  const bytes = memory.slice(bytesAddress, bytesAddress + length);
  postMessage({ type: 'operation', operation, text, bytes, number }, [text.buffer, bytes.buffer]);
}

// An event of the page: the bytes of its file into the session first, then
// the event with the file's name.
function handle({ event, number, file }) {
  if (file !== null) {
    const data = new Uint8Array(file.bytes);
    const address = wasm.exports.WebReceiveBytes(data.length);
    if (address === 0 && data.length > 0) {
      throw new RangeError(`there is not enough memory for ${file.name} (${data.length} bytes)`);
    }
    wasm.bytes().set(data, address);
  }
  const name = nameEncoder.encode(file?.name ?? '');
  const handled = wasm.withBytes(name, (address, count) => wasm.exports.WebHandlePageEvent(event, address, count, number));
  if (!handled) throw new Error(`the program has no event ${event}`);
}

onmessage = async ({ data: message }) => {
  if (message.type === 'start') {
    try {
      wasm = await FormWasm.instantiate(message.module, sendOperation);
      postMessage({ type: 'ready' });
    } catch (error) {
      postMessage({ type: 'ready', failure: String(error.message ?? error) });
    }
    return;
  }
  try {
    handle(message);
    postMessage({ type: 'done', id: message.id });
  } catch (error) {
    postMessage({ type: 'done', id: message.id, failure: String(error.message ?? error) });
  }
};
