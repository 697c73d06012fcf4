// The web host's calls into its page (hosts/web/page.h).  Each goes to the
// object the page hands the module as Module.bbs (site/web.js).
mergeInto(LibraryManager.library, {
  page_show: function (rgba, width, height, renderMs) {
    Module.bbs.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, renderMs);
  },

  page_sleep__deps: ['$Asyncify'],
  page_sleep: function (ms, wakeOnInput) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.bbs.sleep(ms, !!wakeOnInput, wakeUp);
    });
  },

  page_audio_start: function (rate) { return Module.bbs.audioStart(rate) ? 1 : 0; },
  page_audio_stop: function () { Module.bbs.audioStop(); },
  page_audio_queued_ms: function () { return Module.bbs.audioQueuedMs(); },
  page_audio_queue: function (samples, count) {
    Module.bbs.audioQueue(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
  },

  page_input_queued: function (keys) { Module.bbs.inputQueued(keys); },

  page_finished: function (code, line, programMs) {
    Module.bbs.finished(code, UTF8ToString(line), programMs);
  },

  // Each file opened for writing in `dir` is offered by the page once it is closed.
  page_watch_files__deps: ['$FS'],
  page_watch_files: function (dir) {
    var prefix = UTF8ToString(dir) + '/';
    var close = FS.close;
    FS.close = function (stream) {
      var path = stream.path;
      var wrote = (stream.flags & 3) !== 0;
      close(stream);
      if (wrote && path && path.indexOf(prefix) === 0) {
        Module.bbs.fileClosed(path.substring(prefix.length), FS.readFile(path));
      }
    };
  },
});
