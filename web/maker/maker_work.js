// A make as the page shows it while it runs and once it is over: its
// steps as progress, then its warnings and its result, or its refusal, in
// pakwright's own words under the Make button.

// The page's words for each step of the core's make; -1 is the zip.
const kStepTexts = {
  Diff: 'Making the patch: comparing the original with the modified file',
  Picture: 'Converting the picture',
  Music: 'Loading the music in the program\'s own player',
  Text: 'Converting the information text',
  Stamp: 'Stamping the program: its patch, picture and date',
  Page: 'Putting the program into its page',
};
const kZipStepText = 'Zipping the folder';

function checkStepTexts(steps) {
  const missing = steps.filter((step) => !Object.hasOwn(kStepTexts, step));
  if (missing.length > 0) throw new Error(`the page has no words for the make's step ${missing.join(', ')}`);
}

const makerWork = {
  shown: null,

  // ship: the folder to ship, whose every step shows; a preview shows only
  // the diff, the one step that takes long.
  begin(ship) {
    const work = {
      ship,
      warnings: [],
      missing: null,
      identity: null,
      refusal: null,
      summary: '',
      records: -1,
      steps: 0,
      report: (report) => this.report(work, report),
      end: (result) => this.end(work, result),
      failed: (error) => this.failed(work, error),
    };
    return work;
  },

  report(work, { report, text, number }) {
    if (report === 'StepBegins') {
      const step = number < 0 ? kZipStepText : kStepTexts[makerSession.vocabulary.steps[number]];
      work.steps++;
      if (work.ship || makerSession.vocabulary.steps[number] === 'Diff') this.showStep(work, step);
    } else if (report === 'Warning') {
      work.warnings.push(text);
    } else if (report === 'Identity') {
      work.identity = text;
    } else if (report === 'Missing') {
      work.missing = text;
    } else if (report === 'Refusal') {
      work.refusal = text;
    } else if (report === 'Made') {
      work.summary = text;
      work.records = number;
    }
  },

  showStep(work, text) {
    this.shown = work;
    const progress = element('maker-progress');
    progress.hidden = false;
    // The steps a make with every input takes, and the zip.
    progress.max = makerSession.vocabulary.steps.length + 1;
    progress.value = work.steps;
    element('maker-step').textContent = `${text}…`;
    element('maker').setAttribute('aria-busy', 'true');
  },

  // Only a fault of the page itself ends here: a file the browser cannot
  // read, or no memory for it.
  failed(work, error) {
    this.end(work, { made: false });
    element('maker-status').textContent = `The page could not go on: ${error.message ?? error}`;
  },

  end(work, result) {
    if (this.shown === work) {
      element('maker-progress').hidden = true;
      element('maker-step').textContent = '';
      element('maker').removeAttribute('aria-busy');
      this.shown = null;
    }
    const lines = work.warnings.map((warning) => `warning: ${warning}`);
    if (!result.made) {
      lines.push(work.ship ? `${work.refusal}; nothing made` : work.refusal);
    } else if (work.ship) {
      lines.push(work.summary, `${result.zip.name}: the folder to ship, in your downloads`);
    } else if (work.missing !== null) {
      lines.push(`The preview shows the program without a patch: ${work.missing}.`);
    } else if (lines.length === 0) {
      lines.push('The preview shows what the program will show. Press "Make" for the folder to ship.');
    }
    element('maker-status').textContent = lines.join('\n');
    element('maker-status').classList.toggle('refused', !result.made);
  },
};
