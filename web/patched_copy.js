// The patched file, handed back as a download under the target's name:
// the browser cannot change the user's file, so the original stays as it
// was. The line under the window keeps a link to save it again.

const patchedCopy = {
  url: null,

  offer(name, bytes) {
    if (this.url !== null) URL.revokeObjectURL(this.url);
    this.url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = element('download-link');
    link.href = this.url;
    link.download = name;
    link.textContent = name;
    element('download-offer').hidden = false;
    link.click();
  },
};
