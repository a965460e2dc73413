// Bytes and texts as the page passes them around.

const element = (id) => document.getElementById(id);

// The program's texts are 8-bit ANSI. File names go in and come back as
// UTF-8, which the program's code carries through unchanged.
const ansi = new TextDecoder('windows-1252');
const utf8 = new TextDecoder('utf-8');

function bytesOf(data) {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  if (Array.isArray(data)) return Uint8Array.from(data);
  throw new TypeError('form: expected bytes (a Uint8Array or an ArrayBuffer)');
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

function decodeBase64(text) {
  const binary = atob(text.trim());
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function readFile(file) {
  return new Uint8Array(await file.arrayBuffer());
}

// Scripts of the page's worklet and worker come from the page itself: a
// page opened from disk has no origin, and a data: URL is the one kind of
// script address its audio worklet accepts from there (a blob: URL would
// also count as a request for a worker).
function dataUrlOfScript(source) {
  return 'data:text/javascript;charset=utf-8,' + encodeURIComponent(source);
}
