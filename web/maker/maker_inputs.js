// What the patch maker hands the page: the patch (the original and the
// modified file, or a ready .ips), the picture, music and text, the
// program's name and its creation date. Files can be chosen or dropped;
// each goes to the maker's worker as it comes, and every change asks for
// a new preview.

// Each file input and the core's input it fills.
const kFileInputs = [
  { id: 'original-input', input: 'Original' },
  { id: 'modified-input', input: 'Modified' },
  { id: 'ips-input', input: 'Ips' },
  { id: 'picture-input', input: 'Picture' },
  { id: 'music-input', input: 'Music' },
  { id: 'text-input', input: 'Text' },
];

// A file dropped outside every field goes where its extension says, else
// to the first of the original and the modified file that is still free.
const kDropByExtension = [
  { pattern: /\.ips$/i, id: 'ips-input' },
  { pattern: /\.xm$/i, id: 'music-input' },
  { pattern: /\.txt$/i, id: 'text-input' },
  { pattern: /\.(png|jpe?g|bmp|gif|tga)$/i, id: 'picture-input' },
];

// Typing waits this long before the preview follows.
const kTypingPauseMs = 300;

const makerInputs = {
  onChange: () => {},

  // The settings of a make, as the fields stand.
  settings() {
    let options = 0;
    if (element('fit-input').checked) options |= makerSession.options.PictureFit;
    if (element('keep-tail-input').checked) options |= makerSession.options.KeepTail;
    if (element('disjoint-input').checked) options |= makerSession.options.Disjoint;
    return { name: element('name-input').value, date: element('date-input').value, options };
  },

  fileOf(id) {
    return element(id).files[0] ?? null;
  },

  // Puts file into the input, as if the user had chosen it there.
  place(id, file) {
    const transfer = new DataTransfer();
    transfer.items.add(file);
    element(id).files = transfer.files;
    element(id).dispatchEvent(new Event('change', { bubbles: true }));
  },

  clear(id) {
    element(id).value = '';
    element(id).dispatchEvent(new Event('change', { bubbles: true }));
  },

  placeDropped(files, field) {
    for (const file of files) {
      const id = field ?? kDropByExtension.find(({ pattern }) => pattern.test(file.name))?.id ??
        (this.fileOf('original-input') === null ? 'original-input' : 'modified-input');
      this.place(id, file);
      field = null;
    }
  },

  wire() {
    for (const { id, input } of kFileInputs) {
      const control = element(id);
      control.addEventListener('change', () => {
        const file = this.fileOf(id);
        element(`${id}-clear`).hidden = file === null;
        makerSession.setInput(input, file);
        this.onChange();
      });
      element(`${id}-clear`).addEventListener('click', () => this.clear(id));
    }
    for (const id of ['fit-input', 'keep-tail-input', 'disjoint-input']) element(id).addEventListener('change', () => this.onChange());
    let typing;
    for (const id of ['name-input', 'date-input']) {
      element(id).addEventListener('input', () => {
        clearTimeout(typing);
        typing = setTimeout(() => this.onChange(), kTypingPauseMs);
      });
    }

    // A file dropped on a field goes into it; one dropped elsewhere on the
    // page goes where it belongs. The browser would otherwise leave the page
    // for it.
    window.addEventListener('dragover', (event) => {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
    });
    window.addEventListener('drop', (event) => {
      event.preventDefault();
      const field = event.target instanceof Element ? event.target.closest('[data-input]') : null;
      this.placeDropped([...event.dataTransfer.files], field?.dataset.input ?? null);
    });
  },
};
