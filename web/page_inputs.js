// What the user hands the page: the patch program (or a plain .ips), the
// music and text that came with it, and the file to patch. A page made by
// pakwright carries its program and side files instead, and has no inputs
// for them.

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
  for (const [id, name] of [['form-carried-text', 'carried.txt'], ['form-carried-music', 'carried.xm']]) {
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
    for (const file of carried.sideFiles) session.openSideFile(file);
  } else {
    form1.setMemo1Text(kGuidance);
    const patchInput = element('patch-input');
    patchInput.addEventListener('change', () => {
      if (patchInput.files.length > 0) session.openProgram(patchInput.files[0]);
    });
    const sideInput = element('side-input');
    sideInput.addEventListener('change', () => {
      for (const file of sideInput.files) session.openSideFile(file);
    });
  }

  // Choosing a file there is "Select file"; so is cancelling its dialog.
  // Emptied at once, so that the same file chosen again is a choice too
  // (the browser calls an unchanged choice a cancel).
  const targetInput = element('target-input');
  targetInput.addEventListener('change', () => {
    const file = targetInput.files[0] ?? null;
    targetInput.value = '';
    session.selectFile(file);
  });
  targetInput.addEventListener('cancel', () => session.selectFile(null));

  element('select-file-button').addEventListener('click', () => {
    if (!session.hasProgram) {
      form1.showNote(kChooseProgramFirst);
      return;
    }
    targetInput.click();
  });
  element('patch-button').addEventListener('click', () => {
    if (session.hasProgram) session.patch(); else form1.showNote(kChooseProgramFirst);
  });
  element('about-button').addEventListener('click', () => session.about());
}
