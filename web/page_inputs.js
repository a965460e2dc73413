// What the user hands the page: the patch program (or a plain .ips), the
// music and text that came with it, and the file to patch. A page made by
// pakwright carries its program and side files instead, and has no inputs
// for them.

// Memo1's text before a patch program is chosen.
const kGuidance =
  ' Choose the patch program above, or a plain .ips patch, and the music and' +
  ' text that came with it.\r\n' +
  ' Then press "Select file" to choose the file to patch.';
const kChooseProgramFirst = 'Choose the patch program or the .ips patch first.';

// The program and side files a page made by pakwright carries, as files.
function carriedFiles() {
  const carried = (id) => {
    const part = element(id);
    return part === null ? null : decodeBase64(part.textContent);
  };
  const program = carried('form-carried-program');
  if (program === null) return null;
  const sideFiles = [];
  // The program places them beside itself by their extension.
  const { infoText, music } = pageFacts.sideFiles;
  for (const [id, name] of [['form-carried-text', `carried${infoText}`], ['form-carried-music', `carried${music}`]]) {
    const bytes = carried(id);
    if (bytes !== null) sideFiles.push(new File([bytes], name));
  }
  return { program: new File([program], utf8.decode(carried('form-carried-name'))), sideFiles };
}

function wireInputs() {
  const carried = carriedFiles();
  if (carried !== null) {
    element('patch-source').remove();
    element('side-source').remove();
    session.openProgram(carried.program);
    for (const file of carried.sideFiles) session.raise(PageEvent.SideFileChosen, { file });
  } else {
    form1.setMemo1Text(kGuidance);
    const patchInput = element('patch-input');
    patchInput.addEventListener('change', () => {
      if (patchInput.files.length > 0) session.openProgram(patchInput.files[0]);
    });
    const sideInput = element('side-input');
    sideInput.accept = [pageFacts.sideFiles.music, pageFacts.sideFiles.infoText].join(',');
    sideInput.addEventListener('change', () => {
      for (const file of sideInput.files) session.raise(PageEvent.SideFileChosen, { file });
    });
  }
  wireForm1Controls();
}

// Form1's own controls, wherever the page shows the window.
function wireForm1Controls() {
  // The page's file dialog: choosing a file there is "Select file"; so is
  // cancelling it. Emptied at once, so that the same file chosen again is a
  // choice too (the browser calls an unchanged choice a cancel).
  const dialog = element('target-input');
  const selectFile = (file) => session.raise(PageEvent.SelectFileButtonClick,
                                             { file, button: element('select-file-button') });
  dialog.addEventListener('change', () => {
    const file = dialog.files[0] ?? null;
    dialog.value = '';
    selectFile(file);
  });
  dialog.addEventListener('cancel', () => selectFile(null));

  // Every button whose click is an event of the program. One that brings a
  // file asks for it with the dialog first: the page has the one dialog,
  // "Select file"'s.
  pageFacts.pageEvents.forEach(({ button, withFile, needsProgram }, event) => {
    if (button === null) return;
    const control = element(button);
    control.addEventListener('click', () => {
      if (needsProgram && !session.hasProgram) {
        form1.showNote(kChooseProgramFirst);
      } else if (withFile) {
        dialog.click();
      } else {
        session.raise(event, { button: control });
      }
    });
  });
}
