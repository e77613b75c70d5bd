// Which build of the engine the page loads, and with how many threads (src/engine.js).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINE_FILES, MAX_WEB_THREADS, chooseBuild, hasWasmSimd, threadsOf } from '../src/engine.js';

test('the build follows SIMD and shared memory, and only the threads build has more than one thread', () => {
  for (const [simd, shared, processors, build, threads] of [
    [true, true, 8, 'threads', 8],
    [true, true, undefined, 'threads', 1],
    [true, true, 1000, 'threads', MAX_WEB_THREADS],
    [true, false, 8, 'simd', 1],
    [false, true, 8, 'plain', 1],
    [false, false, 8, 'plain', 1],
  ]) {
    const chosen = chooseBuild({ simd, shared });
    assert.equal(chosen, build, `simd ${simd}, shared ${shared}`);
    assert.equal(threadsOf(chosen, processors), threads, `${chosen} with ${processors} processors`);
    assert.match(ENGINE_FILES[chosen][0], /^torvo(-\w+)?\.js$/);
  }
});

test('node, like every current browser, validates the SIMD probe', () => {
  assert.equal(hasWasmSimd(), true);
});
