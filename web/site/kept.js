// The files a program wrote, kept in the browser's own storage (IndexedDB,
// database "bbs", one record per program and file name) so that a reload
// or a closed tab loses none of them.  Each call resolves to what it did;
// where the browser keeps nothing (private modes that refuse IndexedDB),
// the files are still offered for this visit alone.
'use strict';
/* exported bbsKept */

function bbsKept(program) {
  let opened = null;
  function db() {
    if (!opened) {
      opened = new Promise((resolve, reject) => {
        const request = indexedDB.open('bbs', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('files');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    }
    return opened;
  }
  function transact(mode, work) {
    return db().then(
      (d) =>
        new Promise((resolve, reject) => {
          const tx = d.transaction('files', mode);
          const result = work(tx.objectStore('files'));
          tx.oncomplete = () => resolve(result.result);
          tx.onerror = () => reject(tx.error);
        }),
    );
  }
  const key = (fileName) => `${program}/${fileName}`;
  return {
    // [{ name, bytes, savedAt }] of this program, oldest first.
    list() {
      return transact('readonly', (store) =>
        store.getAll(IDBKeyRange.bound(`${program}/`, `${program}/\uffff`)),
      ).then((records) => records.sort((a, b) => a.savedAt - b.savedAt));
    },
    save(fileName, bytes) {
      return transact('readwrite', (store) =>
        store.put({ name: fileName, bytes, savedAt: Date.now() }, key(fileName)),
      );
    },
    remove(fileName) {
      return transact('readwrite', (store) => store.delete(key(fileName)));
    },
  };
}
