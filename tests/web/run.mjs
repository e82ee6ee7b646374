// The browser tests in one command:
//   node tests/web/run.mjs --page build/web/page --server-binary build/release/server/veinstrike-server
// With --shots DIR it makes the phone screenshots into DIR instead.
import path from 'node:path';
import { parseArgs } from 'node:util';

const { values } = parseArgs({
  options: {
    page: { type: 'string', default: 'build/web/page' },
    'server-binary': { type: 'string', default: 'build/release/server/veinstrike-server' },
    shots: { type: 'string' },
  },
});
const config = {
  page: path.resolve(values.page),
  serverBinary: path.resolve(values['server-binary']),
};

if (values.shots) {
  const { makeShots } = await import('./shots.mjs');
  await makeShots(config, path.resolve(values.shots));
} else {
  const { defineTests } = await import('./game.test.mjs');
  defineTests(config);
}
