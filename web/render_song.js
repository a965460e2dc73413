// renderSong: a song rendered as the program sends it to its device, the
// samples xmrender writes with --seconds.

const { frameRate: kRenderFrameRate, blockFrames: kRenderBlockFrames, channels: kRenderChannels,
        mostRenderSeconds: kLongestRenderSeconds } = pageFacts.music;
const kRenderBlockSamples = kRenderBlockFrames * kRenderChannels;

function renderSong(bytes, seconds) {
  if (program === null) throw new Error('form: not ready yet (await form.ready)');
  const data = bytesOf(bytes);
  if (typeof seconds !== 'number' || !(seconds > 0 && seconds <= kLongestRenderSeconds)) {
    throw new RangeError(`form: seconds must be above 0 and up to ${kLongestRenderSeconds}`);
  }
  // Whole blocks, rounded up as xmrender rounds them.
  const blocks = Math.ceil(seconds * kRenderFrameRate / kRenderBlockFrames);
  const samples = new Int16Array(blocks * kRenderBlockSamples);
  const exports = program.exports;
  if (!program.withBytes(data, (address, count) => exports.WebRenderOpen(address, count))) {
    throw new Error('form: not an XM module the player can play');
  }
  try {
    for (let block = 0; block < blocks; block++) {
      const first = exports.WebRenderBlock() >> 1;
      samples.set(program.samples().subarray(first, first + kRenderBlockSamples),
                  block * kRenderBlockSamples);
    }
  } finally {
    exports.WebRenderClose();
  }
  return samples;
}
