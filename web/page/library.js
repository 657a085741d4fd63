// JavaScript that SDL's own audio code calls without declaring it: pulled into the build
// through webKeepSdlHelpers, which the program calls once.
mergeInto(LibraryManager.library, {
  webKeepSdlHelpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  webKeepSdlHelpers: function () {},
});
