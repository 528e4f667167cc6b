// ESLint's recommended rules over the page's scripts (browser modules) and
// the build, serving and test scripts (node modules).
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['node_modules/**'] },
  js.configs.recommended,
  {
    files: ['page/**/*.js'],
    languageOptions: { sourceType: 'module', globals: { ...globals.browser } },
  },
  {
    files: ['**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node } },
  },
  {
    // The tests' page.evaluate() callbacks run in the page.
    files: ['tests/**/*.mjs', 'bench.mjs', 'bench-deals.mjs', 'screenshots.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
