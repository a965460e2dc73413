// The music: the program's player in the page's audio worklet
// (music_worklet.js) at the program's frame rate. Browsers let a page sound
// only after a click or a key, so the first one after the page has a module
// starts it, as the program starts its music at start-up; the music button
// stops it and starts it again from the beginning.

const kMusicFrameRate = pageFacts.music.frameRate;

const music = {
  module: null,   // the .xm's bytes, kept so that the song can start again
  // none, waiting (for the first click or key), playing, stopped, refused
  state: 'none',
  context: null,
  nodeReady: null,
  reports: new Map(),
  nextReport: 0,

  // A new module replaces the one playing at once; otherwise it waits for
  // the first click or key, or for the music button once stopped.
  setModule(bytes) {
    // The program starting again with the same music goes on playing it.
    if (this.module !== null && sameBytes(this.module, bytes)) return;
    this.module = bytes;
    if (this.state === 'playing') {
      this.start();
    } else if (this.state !== 'stopped') {
      this.setState('waiting');
    }
  },

  setState(state) {
    this.state = state;
    const button = element('music-button');
    button.disabled = state === 'none' || state === 'refused';
    button.textContent = state === 'playing' ? 'Stop music' : 'Play music';
    button.title = state === 'refused' ? 'The music cannot be played' : '';
  },

  // Runs inside a click or key event, where the browser lets the audio
  // context start.
  start() {
    if (this.module === null) return;
    if (this.context === null) {
      try {
        this.context = new AudioContext({ sampleRate: kMusicFrameRate, latencyHint: 'playback' });
      } catch (error) {
        console.warn(`form: no audio output at ${kMusicFrameRate} frames per second:`, error);
        this.setState('refused');
        return;
      }
    }
    this.context.resume();
    this.setState('playing');
    const module = this.module.slice();
    this.post({ type: 'play', module: module.buffer }, [module.buffer]);
  },

  stop() {
    this.setState('stopped');
    this.post({ type: 'stop' });
  },

  toggle() {
    if (this.state === 'playing') this.stop(); else this.start();
  },

  // Messages reach the worklet in the order they were posted, once it runs.
  post(message, transfer = []) {
    this.nodeReady ??= this.makeNode().catch((error) => {
      // A browser without audio worklets, or a page it does not trust with
      // them, plays no music; the page works on without it.
      console.warn('form: the music cannot play here:', error);
      this.setState('refused');
      return null;
    });
    this.nodeReady.then((node) => node?.port.postMessage(message, transfer));
  },

  async makeNode() {
    const module = await wasmModule;
    await this.context.audioWorklet.addModule(
      dataUrlOfScript(element('music-worklet-source').textContent));
    const node = new AudioWorkletNode(this.context, 'form-music', {
      numberOfInputs: 0,
      numberOfOutputs: 1,
      outputChannelCount: [2],
      processorOptions: { module },
    });
    node.port.onmessage = (event) => this.receive(event.data);
    node.connect(this.context.destination);
    return node;
  },

  receive(message) {
    if (message.type === 'played') {
      // A module the player cannot play gives no music, and no message.
      if (!message.playing && this.state === 'playing') {
        this.setState('refused');
        this.context.suspend();
      }
    } else if (message.type === 'stopped') {
      // Silence needs no audio clock; the next start resumes it.
      if (this.state === 'stopped') this.context.suspend();
    } else if (message.type === 'report') {
      this.reports.get(message.id)?.(message);
      this.reports.delete(message.id);
    }
  },

  // What the worklet has sent to the output so far, and the player's level
  // and time.
  async report() {
    if (this.nodeReady === null || (await this.nodeReady) === null) {
      return { framesPlayed: 0, audibleFrames: 0, levels: 0, timeMs: 0 };
    }
    const id = this.nextReport++;
    return new Promise((resolve) => {
      this.reports.set(id, ({ framesPlayed, audibleFrames, levels, timeMs }) =>
        resolve({ framesPlayed, audibleFrames, levels, timeMs }));
      this.post({ type: 'report', id });
    });
  },
};

function startMusicOnFirstGesture(event) {
  if (music.state !== 'waiting') return;
  // The music button starts it itself, so that its click does not stop it.
  if (event.target instanceof Element && event.target.closest('#music-button')) return;
  music.start();
}
