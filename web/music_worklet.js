// The music's output. The program's player runs here, on the audio
// worklet's own thread: every render quantum takes its frames off the
// player's ring of 16 blocks, and the blocks played are filled again at
// once, so the song plays as the program's audio thread keeps its device
// fed. Nothing is allocated while it plays.

class FormMusicProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.wasm = FormWasm.instantiateNow(options.processorOptions.module);
    // What has gone to the output, for the page to report.
    this.framesPlayed = 0;
    this.audibleFrames = 0;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    const exports = this.wasm.exports;
    if (message.type === 'play') {
      const playing = this.wasm.withBytes(new Uint8Array(message.module),
                                          (address, count) => exports.WebPlayMusic(address, count));
      this.port.postMessage({ type: 'played', playing: playing !== 0 });
    } else if (message.type === 'stop') {
      exports.WebStopMusic();
      this.port.postMessage({ type: 'stopped' });
    } else if (message.type === 'report') {
      this.port.postMessage({
        type: 'report',
        id: message.id,
        framesPlayed: this.framesPlayed,
        audibleFrames: this.audibleFrames,
        levels: exports.WebMusicLevels() >>> 0,
        timeMs: exports.WebMusicTime() >>> 0,
      });
    }
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1];
    const frames = left.length;
    const address = this.wasm.exports.WebNextMusicFrames(frames);
    if (address === 0) {
      left.fill(0);
      right.fill(0);
      return true;
    }
    const samples = this.wasm.samples();
    const first = address >> 1;
    let audible = 0;
    for (let i = 0; i < frames; i++) {
      const l = samples[first + 2 * i];
      const r = samples[first + 2 * i + 1];
      left[i] = l / 32768;
      right[i] = r / 32768;
      audible |= l | r;
    }
    this.framesPlayed += frames;
    if (audible !== 0) this.audibleFrames += frames;
    return true;
  }
}

registerProcessor('form-music', FormMusicProcessor);
