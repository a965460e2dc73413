// The music: the program's player in the page's audio worklet
// (music_worklet.js) at the program's frame rate. Browsers let a page sound
// only after a click or a key, so the first click, or Enter or Space on a
// control, after the page has a module starts it, as the program starts its
// music at start-up; the music button stops it and starts it again from the
// beginning. Beside the button the page says what the music does, or why
// there is none.

const kMusicFrameRate = pageFacts.music.frameRate;

// The keys that start the music on a control: those that press it. Tab,
// Escape and the modifier keys only move about or let go.
const kMusicStartKeys = ['Enter', ' '];
const kMusicStartControls = 'button, input, textarea, select, a[href]';

const kMusicWords = {
  none: 'No music.',
  waiting: 'The music begins with your first click.',
  stopped: 'The music is stopped.',
};

const music = {
  module: null,   // the .xm's bytes, kept so that the song can start again
  // none, waiting (for the first click or key), playing, stopped, refused
  state: 'none',
  // Why the music cannot play, when refused.
  refusal: '',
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

  // A module the player would not play, with the player's reason.
  refuse(reason) {
    this.module = null;
    this.refusal = reason;
    if (this.state === 'playing') this.post({ type: 'stop' });
    this.setState('refused');
  },

  // The program has gone: no music until the next one brings some.
  forget() {
    if (this.state === 'playing') this.post({ type: 'stop' });
    this.module = null;
    this.setState('none');
  },

  setState(state) {
    this.state = state;
    const button = element('music-button');
    button.disabled = state === 'none' || state === 'refused';
    button.textContent = state === 'playing' ? 'Stop music' : 'Play music';
    element('music-words').textContent = state === 'refused' ? this.refusal
      : state === 'playing' ? `The music plays at ${this.context.sampleRate} Hz.` : kMusicWords[state];
  },

  // The page works on without music; beside the button it says why.
  cannotPlayHere(why, error) {
    console.warn(`form: ${why}:`, error);
    this.refusal = `No music here: ${why} (${error.message ?? error}).`;
    this.setState('refused');
  },

  // Runs inside a click or key event, where the browser lets the audio
  // context start.
  start() {
    if (this.module === null) return;
    if (this.context === null) {
      // The player's own rate, which the browser resamples for the device
      // if it must; the page says the rate it was given.
      try {
        this.context = new AudioContext({ sampleRate: kMusicFrameRate, latencyHint: 'playback' });
      } catch (error) {
        this.cannotPlayHere(`this browser gives no audio output at ${kMusicFrameRate} Hz`, error);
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
      // them, plays no music.
      this.cannotPlayHere('this browser lets the page run no audio worklet', error);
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
      // The loader's check came first; what else stops the player is
      // said all the same.
      if (!message.playing && this.state === 'playing') {
        this.refusal = 'The player would not start this music.';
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
  // frameRate: the output's, 0 before there is one.
  async report() {
    if (this.nodeReady === null || (await this.nodeReady) === null) {
      return { framesPlayed: 0, audibleFrames: 0, levels: 0, timeMs: 0, frameRate: 0 };
    }
    const id = this.nextReport++;
    const frameRate = this.context.sampleRate;
    return new Promise((resolve) => {
      this.reports.set(id, ({ framesPlayed, audibleFrames, levels, timeMs }) =>
        resolve({ framesPlayed, audibleFrames, levels, timeMs, frameRate }));
      this.post({ type: 'report', id });
    });
  },
};

function startMusicOnFirstGesture(event) {
  if (music.state !== 'waiting') return;
  const target = event.target instanceof Element ? event.target : null;
  if (event.type === 'keydown') {
    const pressesControl = kMusicStartKeys.includes(event.key) && !event.ctrlKey && !event.altKey &&
      !event.metaKey && target?.closest(kMusicStartControls) != null;
    if (!pressesControl) return;
  }
  // The music button starts it itself, so that its click does not stop it.
  if (target?.closest('#music-button')) return;
  music.start();
}
