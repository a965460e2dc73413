// Form1 as the page shows it: the operations the program's handlers ask
// of its window.

const kWaitingStatus = '     Status: waiting...';
const kNoProgramCaption = 'form';

const form1 = {
  caption: kNoProgramCaption,
  notes: [],

  setCaption(text) {
    this.caption = text;
    element('caption').textContent = text;
    document.title = text;
  },

  setMemo1Text(text) {
    element('memo1').value = text;
  },

  // colour: [red, green, blue], or null for the window text's colour.
  setLabel1(text, colour = null) {
    const label = element('status');
    label.textContent = text;
    label.style.color = colour === null ? '' : `rgb(${colour.join(', ')})`;
  },

  // ShowNote: a message box titled with the caption, one OK button. Notes
  // that come while one is open follow it, in order. Resolves when closed.
  showNote(text) {
    return new Promise((resolve) => {
      this.notes.push({ text, resolve });
      if (this.notes.length === 1) this.openNote();
    });
  },

  openNote() {
    element('note-caption').textContent = this.caption;
    element('note-text').textContent = this.notes[0].text.replace(/\r\n/g, '\n');
    element('note').showModal();
  },

  noteClosed() {
    this.notes.shift().resolve();
    if (this.notes.length > 0) this.openNote();
  },
};
