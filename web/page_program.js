// The program's code on the page's own thread.

const wasmModule = WebAssembly.compile(decodeBase64(element('form-wasm').textContent));
let program = null;
const programReady = wasmModule.then(async (module) => {
  program = await FormWasm.instantiate(module);
});

// Runs a call that keeps a text for the page and returns that text.
function keptText(call, decoder = utf8) {
  call();
  return decoder.decode(program.keptText());
}

function withText(text, use) {
  return program.withBytes(utf8Encoder.encode(text), use);
}
