// What a make hands back: NAME.zip, the folder to ship, as a download, and
// a link for it and for each of its files alone.

const makerDownloads = {
  urls: [],

  clear() {
    for (const url of this.urls) URL.revokeObjectURL(url);
    this.urls = [];
    element('maker-downloads').replaceChildren();
    element('maker-downloads').hidden = true;
  },

  link(name, bytes, what) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    this.urls.push(url);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.textContent = name;
    const item = document.createElement('li');
    item.append(link, ` ${what}`);
    element('maker-downloads').append(item);
    return link;
  },

  offer(zip, outputs) {
    this.clear();
    const zipLink = this.link(zip.name, zip.bytes, 'the folder to ship');
    zipLink.id = 'maker-zip-link';
    const what = { Program: 'the patch program', Music: 'its music', Text: 'its information text',
                   Page: 'the page that runs it in a browser' };
    for (const kind of ['Program', 'Music', 'Text', 'Page']) {
      for (const output of outputs.filter((file) => file.kind === kind)) {
        this.link(output.name, output.bytes, what[kind]);
      }
    }
    element('maker-downloads').hidden = false;
    zipLink.click();
  },
};
