// What the program would find beside it: the patch program itself, and
// the information text that came with it. Memo1 and the caption show them
// as the program's start-up does.

const kGuidance =
  ' Choose the patch program above, or a plain .ips patch, and the music and' +
  ' text that came with it.\r\n' +
  ' Then press "Select file" to choose the file to patch.';

const sideFiles = {
  program: null,   // the patch program or .ips, a File
  infoText: null,  // the bytes of the .txt, once one was given
};

function patchName() {
  if (sideFiles.program === null) return null;
  return keptText(() => withText(sideFiles.program.name,
                                 (address, count) => program.exports.WebPatchName(address, count)));
}

// The creation date stamped into the patch program. The page does not read
// it from the program's resources yet, so the date line stays empty.
function creationDateText() {
  return '';
}

// The information text beside the program, or else the generated one.
function showInformation() {
  if (program === null) return;
  const name = patchName();
  form1.setCaption(name ?? kNoProgramCaption);
  let text = kGuidance;
  if (sideFiles.infoText !== null) {
    text = keptText(() => program.withBytes(sideFiles.infoText,
      (address, count) => program.exports.WebInfoFileText(address, count)), ansi);
  } else if (name !== null) {
    const size = sideFiles.program.size;
    text = keptText(() => withText(creationDateText(), (date, dateCount) =>
      withText(name, (nameAddress, nameCount) => program.exports.WebGeneratedInfoText(
        date, dateCount, size, nameAddress, nameCount))));
  }
  form1.setMemo1Text(text);
}

// Each pick adds to what came before: a .xm replaces the music, a .txt the
// information text.
async function takeSideFiles(files) {
  for (const file of files) {
    const name = file.name.toLowerCase();
    if (name.endsWith('.xm')) {
      music.setModule(await readFile(file));
    } else if (name.endsWith('.txt')) {
      sideFiles.infoText = await readFile(file);
    }
  }
  showInformation();
}
