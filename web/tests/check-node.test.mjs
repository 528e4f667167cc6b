// check-node.mjs: node's version against the engines ranges npm writes, and
// the lock file against the node that Debian 12 ships.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { refusing, satisfies } from '../check-node.mjs';

describe('check-node', () => {
  it('reads the ranges as npm does', () => {
    const eslint = '^18.18.0 || ^20.9.0 || >=21.1.0';
    const cases = [
      ['18.20.4', '>=18', true], ['18.20.4', '>=20', false], ['v18.20.4', '>= 8', true],
      ['18.20.4', eslint, true], ['18.17.0', eslint, false], ['20.8.0', eslint, false], ['21.1.0', eslint, true],
      ['18.20.4', '20 || >=22', false], ['20.5.1', '20 || >=22', true], ['21.0.0', '20 || >=22', false],
      ['15.0.0', '^12.22.0 || ^14.17.0 || >=16.0.0', false], ['14.17.0', '^12.22.0 || ^14.17.0 || >=16.0.0', true],
      ['18.20.4', '*', true], ['18.20.4', '', true], ['18.20.4', '18.x', true], ['19.0.0', '18.x', false],
      ['18.1.9', '~18.1', true], ['18.2.0', '~18.1', false], ['18.9.0', '~18', true],
      ['0.2.9', '^0.2.3', true], ['0.3.0', '^0.2.3', false], ['0.0.4', '^0.0.3', false],
      ['17.9.0', '>=16 <18', true], ['18.0.0', '>=16 <18', false], ['18.20.4', '16 - 18', true],
      ['19.0.0', '16 - 18', false], ['18.20.4', '<=18', true], ['19.0.0', '<=18', false],
      ['18.20.4', '>18.20.3', true], ['18.20.4', '>18.20.4', false], ['18.20.4', '>18', false],
      ['18.20.4', '=18.20.4', true], ['18.20.5', '18.20.4', false],
    ];
    for (const [version, range, expected] of cases) {
      assert.equal(satisfies(version, range), expected, `${version} in "${range}"`);
    }
  });

  it('finds every package of the lock file accepting Debian 12\'s node', () => {
    // bookworm's nodejs, as a fresh Debian 12 machine installs it.
    const lock = JSON.parse(readFileSync(new URL('../package-lock.json', import.meta.url), 'utf8'));
    assert.deepEqual(refusing(lock, '18.20.4'), []);
    assert.ok(refusing(lock, '16.20.2').includes(`eslint ${lock.packages['node_modules/eslint'].version} ` +
      `(node ${lock.packages['node_modules/eslint'].engines.node})`));
  });
});
