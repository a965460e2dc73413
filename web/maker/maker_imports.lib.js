// For the linker only: the function pakwright's core calls in the maker
// page's worker, so that it becomes an import of the module; the worker
// gives it (maker_worker.js).
mergeInto(LibraryManager.library, {
  // A report of the running make (maker_reports.h).
  form_maker_report: function () {},
});
