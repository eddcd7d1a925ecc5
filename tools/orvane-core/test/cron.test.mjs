import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { nextRunAtMs, parseCronExpression } from '../dist/cron.mjs';
import { orvane, tempHome, writeConfig } from './helpers.mjs';

const TARGET = 'session:agent:main:8c1f2a60-7b9e-4c1d-a3f2-0e4b5c6d7e8f';

function add(home, options) {
  const args = ['cron', 'add'];
  for (const [name, value] of Object.entries(options)) args.push(`--${name}`, value);
  return orvane(home, [...args, '--json']);
}

function listAll(home) {
  const result = orvane(home, ['cron', 'list', '--all', '--json']);
  assert.equal(result.status, 0, result.output);
  assert.equal(result.stderr, '');
  return JSON.parse(result.stdout).jobs;
}

test('cron list of a fresh home is an empty jobs object, never a one-line array', (t) => {
  const home = tempHome(t);
  const result = orvane(home, ['cron', 'list', '--all', '--json']);
  assert.equal(result.status, 0, result.output);
  assert.equal(result.stdout.split('\n')[0], '{');
  assert.deepEqual(JSON.parse(result.stdout), { jobs: [] });
  assert.equal(fs.existsSync(path.join(home, '.orvane', 'cron')), false, 'listing writes nothing');
});

test('cron add stores the job and prints it as JSON; list shows it in order', (t) => {
  const home = tempHome(t);
  writeConfig(home, { agents: { list: [{ id: 'writer' }] } });
  const first = add(home, { name: "Bob's summary", cron: '0 9 * * 1-5', tz: 'Asia/Shanghai', agent: 'writer', session: TARGET, message: 'Summarise\nnotes' });
  assert.equal(first.status, 0, first.output);
  const { job } = JSON.parse(first.stdout);
  assert.deepEqual([job.name, job.schedule, job.agentId, job.sessionTarget, job.payload.message, job.enabled, job.status],
    ["Bob's summary", { kind: 'cron', expr: '0 9 * * 1-5', tz: 'Asia/Shanghai' }, 'writer', TARGET, 'Summarise\nnotes', true, 'idle']);
  assert.ok(job.state.nextRunAtMs > Date.now());
  assert.equal(add(home, { name: 'second', cron: '*/15 * * * *', agent: 'main', session: 'isolated' }).status, 0);

  const jobs = listAll(home);
  assert.deepEqual(jobs.map((j) => j.name), ["Bob's summary", 'second']);
  assert.equal(jobs[1].schedule.tz, Intl.DateTimeFormat().resolvedOptions().timeZone, 'no --tz: the system zone');
  assert.equal(jobs[1].payload.message, '');
});

test('cron add refuses bad input with a plain error line and writes nothing', (t) => {
  const home = tempHome(t);
  const cases = [
    [{ name: 'a', cron: '0 9 * *', agent: 'main', session: 'main' }, 'Error: invalid cron expression "0 9 * *"'],
    [{ name: 'a', cron: '61 * * * *', agent: 'main', session: 'main' }, 'Error: invalid cron expression "61 * * * *"'],
    [{ name: 'a', cron: '0 9 * * *', tz: 'Mars/Base', agent: 'main', session: 'main' }, 'Error: unknown time zone "Mars/Base"'],
    [{ name: 'a', cron: '0 9 * * *', agent: 'ghost', session: 'main' }, 'Error: unknown agent "ghost"'],
    [{ name: 'a', cron: '0 9 * * *', agent: 'main', session: 'session:agent:main:nope' }, 'Error: invalid session target "session:agent:main:nope"'],
  ];
  for (const [options, line] of cases) {
    const result = add(home, options);
    assert.equal(result.status, 1, line);
    assert.equal(result.stdout, '');
    assert.equal(result.stderr, `${line}\n`);
    assert.equal(result.output.includes('{'), false, 'the app reads "{" as success');
  }
  assert.equal(fs.existsSync(path.join(home, '.orvane', 'cron', 'jobs.json')), false);
});

test('cron disable, enable and rm change the stored job; unknown ids fail', (t) => {
  const home = tempHome(t);
  const { job } = JSON.parse(add(home, { name: 'daily', cron: '0 9 * * *', agent: 'main', session: 'main' }).stdout);

  const disabled = orvane(home, ['cron', 'disable', job.id]);
  assert.deepEqual([disabled.status, disabled.stdout], [0, `Job ${job.id} disabled\n`]);
  assert.deepEqual([listAll(home)[0].enabled, listAll(home)[0].status, listAll(home)[0].state.nextRunAtMs], [false, 'disabled', undefined]);
  assert.deepEqual(JSON.parse(orvane(home, ['cron', 'list', '--json']).stdout).jobs, [], 'without --all disabled jobs are left out');

  assert.equal(orvane(home, ['cron', 'enable', job.id]).stdout, `Job ${job.id} enabled\n`);
  assert.deepEqual([listAll(home)[0].enabled, listAll(home)[0].status], [true, 'idle']);

  assert.equal(orvane(home, ['cron', 'rm', job.id]).stdout, `Job ${job.id} removed\n`);
  assert.deepEqual(listAll(home), []);

  for (const action of ['enable', 'disable', 'rm']) {
    const result = orvane(home, ['cron', action, job.id]);
    assert.deepEqual([result.status, result.stderr], [1, `Error: job not found: ${job.id}\n`]);
  }
});

test('a corrupt jobs file is reported and never overwritten', (t) => {
  const home = tempHome(t);
  const file = path.join(home, '.orvane', 'cron', 'jobs.json');
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, '{"jobs": [');
  assert.match(orvane(home, ['cron', 'list', '--all', '--json']).stderr, /^Error: cannot parse /);
  assert.equal(add(home, { name: 'a', cron: '0 9 * * *', agent: 'main', session: 'main' }).status, 1);
  assert.equal(fs.readFileSync(file, 'utf8'), '{"jobs": [');
});

test('cron expressions: fields, ranges, steps and the next run in the job zone', () => {
  for (const good of ['* * * * *', '0 9 * * 1-5', '*/15 0-23/2 1,15 1-12 0-7', '5 4 * * 7']) assert.ok(parseCronExpression(good), good);
  for (const bad of ['', '* * * *', '* * * * * *', '60 * * * *', '* 24 * * *', '* * 0 * *', '* * * 13 *', '* * * * 8', '5-1 * * * *', '*/0 * * * *', 'a * * * *'])
    assert.equal(parseCronExpression(bad), null, bad);

  const from = Date.UTC(2026, 0, 1, 0, 30); // Thursday 08:30 in Shanghai
  assert.equal(nextRunAtMs('0 9 * * *', 'Asia/Shanghai', from), Date.UTC(2026, 0, 1, 1, 0));
  assert.equal(nextRunAtMs('0 9 * * 0', 'UTC', from), Date.UTC(2026, 0, 4, 9, 0), 'the next Sunday');
  assert.equal(nextRunAtMs('0 9 * * 7', 'UTC', from), Date.UTC(2026, 0, 4, 9, 0), '7 is Sunday too');
  assert.equal(nextRunAtMs('0 0 13 * 5', 'UTC', from), Date.UTC(2026, 0, 2, 0, 0), 'either restricted day field may match');
  assert.equal(nextRunAtMs('0 0 30 2 *', 'UTC', from), undefined, 'a date that never comes');
});
