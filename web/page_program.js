// The program's code: compiled once, for the page's own thread (renderSong),
// its worklet and its worker.

const wasmModule = WebAssembly.compile(decodeBase64(element('form-wasm').textContent));
let program = null;
const programReady = wasmModule.then(async (module) => {
  program = await FormWasm.instantiate(module);
});
