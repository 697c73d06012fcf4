// The web host's calls into its page (hosts/web/page.h).  Each goes to the
// object the page hands the module as Module.bbs (web/site/web.js).
mergeInto(LibraryManager.library, {
  page_show: function (dots, width, height, firstRow, rowCount, colours, pictureWidth, renderMs) {
    Module.bbs.show(
      HEAPU8.subarray(dots + firstRow * width, dots + (firstRow + rowCount) * width),
      width,
      height,
      firstRow,
      colours ? HEAPU8.subarray(colours, colours + 1024) : null,
      pictureWidth,
      renderMs,
    );
  },

  page_sleep__deps: ['$Asyncify'],
  page_sleep: function (ms, wakeOnInput) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.bbs.sleep(ms, !!wakeOnInput, wakeUp);
    });
  },

  page_audio_start: function (rate) {
    return Module.bbs.audioStart(rate) ? 1 : 0;
  },
  page_audio_stop: function () {
    Module.bbs.audioStop();
  },
  page_audio_queued_ms: function () {
    return Module.bbs.audioQueuedMs();
  },
  page_audio_queue: function (samples, count) {
    Module.bbs.audioQueue(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
  },

  page_input_queued: function (keys) {
    Module.bbs.inputQueued(keys);
  },

  page_finished: function (code, line, programMs) {
    Module.bbs.finished(code, UTF8ToString(line), programMs);
  },

  // Each file opened for writing in `dir` is offered by the page once it is
  // closed; a file written under a temporary name and renamed into place is
  // offered under its final name.
  page_watch_files__deps: ['$FS', '$PATH'],
  page_watch_files: function (dir) {
    var prefix = UTF8ToString(dir) + '/';
    var inDir = function (p) {
      return p && p.indexOf(prefix) === 0 && p.indexOf('/', prefix.length) < 0;
    };
    var rename = FS.rename;
    FS.rename = function (oldPath, newPath) {
      rename(oldPath, newPath);
      var from = PATH.normalize(oldPath),
        to = PATH.normalize(newPath);
      if (inDir(from) && inDir(to)) {
        Module.bbs.fileRenamed(
          from.substring(prefix.length),
          to.substring(prefix.length),
          FS.readFile(to),
        );
      }
    };
    var close = FS.close;
    FS.close = function (stream) {
      var path = stream.path;
      var wrote = (stream.flags & 3) !== 0;
      close(stream);
      if (wrote && inDir(path)) {
        Module.bbs.fileClosed(path.substring(prefix.length), FS.readFile(path));
      }
    };
  },
});
