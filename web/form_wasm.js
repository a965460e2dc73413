// The program's own code as WebAssembly, built from the same sources as
// form.exe. The page, its audio worklet and its worker each make an
// instance of the one module, with the imports it asks for.

class FormWasm {
  constructor(instance) {
    this.exports = instance.exports;
    this.exports._initialize();
    this.u8 = null;
    this.i16 = null;
  }

  // windowOperation: where the program's session sends its window
  // operations (the worker gives it); the page and the worklet run no
  // session.
  static imports(windowOperation = () => {}) {
    return {
      wasi_snapshot_preview1: {
        // The program's code never ends the process; a call is a fault.
        proc_exit(code) {
          throw new Error(`form: the program's code stopped with code ${code}`);
        },
      },
      env: {
        // The views below are made anew whenever the memory has grown.
        emscripten_notify_memory_growth() {},
        // Where a failing file operation was called from, for the
        // last-chance report; WebAssembly code has no address to show.
        emscripten_return_address() { return 0; },
        form_window_operation: windowOperation,
      },
    };
  }

  static async instantiate(module, windowOperation) {
    return new FormWasm(await WebAssembly.instantiate(module, FormWasm.imports(windowOperation)));
  }

  // For the audio worklet, whose processor must be ready when it is made.
  static instantiateNow(module) {
    return new FormWasm(new WebAssembly.Instance(module, FormWasm.imports()));
  }

  bytes() {
    if (this.u8 === null || this.u8.buffer !== this.exports.memory.buffer) {
      this.u8 = new Uint8Array(this.exports.memory.buffer);
    }
    return this.u8;
  }

  samples() {
    if (this.i16 === null || this.i16.buffer !== this.exports.memory.buffer) {
      this.i16 = new Int16Array(this.exports.memory.buffer);
    }
    return this.i16;
  }

  // Calls use(address, count) with a copy of data in the module's memory,
  // which goes again afterwards. An empty data gives address 0.
  withBytes(data, use) {
    if (data.length === 0) return use(0, 0);
    const address = this.exports.malloc(data.length);
    if (address === 0) throw new RangeError('form: out of memory');
    try {
      this.bytes().set(data, address);
      return use(address, data.length);
    } finally {
      this.exports.free(address);
    }
  }
}
