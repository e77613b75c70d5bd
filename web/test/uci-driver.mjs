// Talks UCI with a native engine through a pipe, for the tests and the speed script: send()
// writes command lines, until(pattern) resolves with the lines printed up to the first one that
// matches.
import { spawn } from 'node:child_process';

/**
 * @param {string} program
 * @param {string[]} args
 * @param {string} cwd
 */
export function startEngine(program, args, cwd) {
  const child = spawn(program, args, { cwd, stdio: ['pipe', 'pipe', 'inherit'] });
  let text = '';
  /** @type {string[]} */
  let lines = [];
  /** @type {{ pattern: RegExp, resolve: (lines: string[]) => void, reject: (e: Error) => void, timer: any } | null} */
  let waiting = null;
  const check = () => {
    if (!waiting) return;
    const at = lines.findIndex((l) => waiting.pattern.test(l));
    if (at < 0) return;
    const got = lines.slice(0, at + 1);
    lines = lines.slice(at + 1);
    const { resolve, timer } = waiting;
    clearTimeout(timer);
    waiting = null;
    resolve(got);
  };
  child.stdout.on('data', (chunk) => {
    text += chunk;
    let end;
    while ((end = text.indexOf('\n')) >= 0) {
      lines.push(text.slice(0, end).replace(/\r$/, ''));
      text = text.slice(end + 1);
    }
    check();
  });
  child.on('exit', (code) => {
    if (waiting) waiting.reject(new Error(`the engine ended (status ${code}) before printing ${waiting.pattern}`));
  });
  return {
    /** @param {string} commands */
    send: (commands) => child.stdin.write(commands.endsWith('\n') ? commands : `${commands}\n`),
    /** @param {RegExp} pattern */
    until: (pattern, timeout = 30000) => new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no line matching ${pattern} within ${timeout} ms`)), timeout);
      waiting = { pattern, resolve, reject, timer };
      check();
    }),
    close: () => {
      child.stdin.end('quit\n');
      return new Promise((resolve) => child.on('exit', resolve));
    },
  };
}
