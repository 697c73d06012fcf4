// The JavaScript's checks, run from the top of the checkout by
// scripts/format --check (eslint -c web/eslint.config.js): the page, the
// web host's emscripten library, the browser tests and the browser
// edition's benchmark.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['web/site/**/*.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser } },
  },
  {
    files: ['web/site/sw.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.serviceworker } },
  },
  {
    files: ['hosts/web/library.js'],
    languageOptions: {
      sourceType: 'script',
      // emscripten's runtime, which the library is linked into
      globals: {
        ...globals.browser,
        ...Object.fromEntries(
          [
            'mergeInto',
            'LibraryManager',
            'Module',
            'HEAPU8',
            'HEAP16',
            'Asyncify',
            'UTF8ToString',
            'FS',
            'PATH',
          ].map((name) => [name, 'readonly']),
        ),
      },
    },
  },
  {
    files: ['web/**/*.mjs', 'bench/web/**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
  },
];
