// Form1 as the page shows it: the operations the program's handlers ask
// of its window, as they arrive from the program's session.

const kNoProgramCaption = 'form';
const { width: kPictureWidth, height: kPictureHeight, rowSize: kPictureRowSize } = pageFacts.picture;

const form1 = {
  caption: kNoProgramCaption,
  notes: [],
  // Waiting for a note the user has closed to be handled.
  settling: [],

  setCaption(text) {
    this.caption = text;
    element('caption').textContent = text;
    document.title = text;
  },

  setMemo1Text(text) {
    element('memo1').value = text;
  },

  appendMemo1Text(text) {
    element('memo1').value += text;
  },

  setLabel1Text(text) {
    element('status').textContent = text;
    element('status').title = '';
  },

  // colour: [red, green, blue].
  setLabel1Colour(colour) {
    element('status').style.color = `rgb(${colour.join(', ')})`;
  },

  setPatchButtonEnabled(enabled) {
    element('patch-button').disabled = !enabled;
  },

  // How many records "Select file" found to write, shown on the status
  // line it has just set.
  setRecordCount(records) {
    element('status').title = records > 0 ? `${records} record${records === 1 ? '' : 's'} to write` : '';
  },

  // The background picture: bottom-up rows of blue, green and red, as the
  // program's bitmap holds them. Without one the box shows the button face.
  showPicture(pixels) {
    const canvas = element('picture');
    const context = canvas.getContext('2d');
    if (pixels.length < kPictureRowSize * kPictureHeight) {
      context.clearRect(0, 0, canvas.width, canvas.height);
      return;
    }
    const image = context.createImageData(kPictureWidth, kPictureHeight);
    for (let y = 0; y < kPictureHeight; y++) {
      let from = (kPictureHeight - 1 - y) * kPictureRowSize;
      let to = y * kPictureWidth * 4;
      for (let x = 0; x < kPictureWidth; x++, from += 3, to += 4) {
        image.data[to] = pixels[from + 2];
        image.data[to + 1] = pixels[from + 1];
        image.data[to + 2] = pixels[from];
        image.data[to + 3] = 255;
      }
    }
    context.putImageData(image, 0, 0);
  },

  // A file that cannot run as a patch program: the window as before any
  // program was chosen, the reason in Memo1 and in a note.
  refuseProgram(reason) {
    this.setCaption(kNoProgramCaption);
    this.showPicture(new Uint8Array(0));
    this.setMemo1Text(` ${reason}\r\n\r\n${kGuidance}`);
    this.setLabel1Text(pageFacts.waitingStatus);
    this.setLabel1Colour([0, 0, 0]);
    this.setPatchButtonEnabled(true);
    this.showNote(reason);
  },

  // ShowNote: a message box titled with the caption, one OK button. Notes
  // that come while one is open follow it, in order. An error note is the
  // last-chance report's box. Resolves with the value of the button that
  // closed it.
  showNote(text, { error = false } = {}) {
    return new Promise((resolve) => {
      this.notes.push({ text, error, question: false, resolve });
      if (this.notes.length === 1) this.openNote();
    });
  },

  // AskQuestion: the note with Yes and No, No the default; queued as the
  // notes are. Resolves with true for Yes; closed any other way (Escape) it
  // is No.
  askQuestion(text) {
    return new Promise((resolve) => {
      this.notes.push({ text, error: false, question: true, resolve });
      if (this.notes.length === 1) this.openNote();
    });
  },

  openNote() {
    const { text, error, question } = this.notes[0];
    const note = element('note');
    element('note-caption').textContent = this.caption;
    element('note-text').textContent = text.replace(/\r\n/g, '\n');
    note.classList.toggle('error', error);
    // The last-chance report asks to be heard at once.
    note.setAttribute('role', error ? 'alertdialog' : 'dialog');
    element('note-ok').textContent = question ? 'Yes' : 'OK';
    element('note-no').hidden = !question;
    note.returnValue = '';
    note.showModal();
    if (question) element('note-no').focus();
  },

  noteClosed() {
    const { question, resolve } = this.notes.shift();
    const value = element('note').returnValue;
    resolve(question ? value === element('note-ok').value : value);
    if (this.notes.length > 0) this.openNote();
    for (const settled of this.settling.splice(0)) settled();
  },

  // Resolves once a note the user has closed has been handled: the browser
  // tells of the closing a moment later, and a question's answer goes to
  // the program only then.
  settled() {
    if (this.notes.length === 0 || element('note').open) return Promise.resolve();
    return new Promise((resolve) => this.settling.push(resolve));
  },

  // Tab and Shift+Tab go round the note's buttons while it is open, as in
  // the program's message box; the page behind it is out of reach.
  keepFocusInNote(event) {
    if (event.key !== 'Tab') return;
    const buttons = [...element('note-buttons').querySelectorAll('button')]
      .filter((button) => !button.hidden && !button.disabled);
    if (buttons.length === 0) return;
    event.preventDefault();
    const at = buttons.indexOf(document.activeElement);
    const step = event.shiftKey ? -1 : 1;
    buttons[(at + step + buttons.length) % buttons.length].focus();
  },
};
