import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';
import { PACKAGE_DIR, envFor, orvane, tempHome } from './helpers.mjs';

const CATALOG = path.join(PACKAGE_DIR, '..', '..', 'resources', 'BundledSkillCatalog');
const GOLDEN = path.join(PACKAGE_DIR, 'test', 'golden', 'skills-list.txt');
const NPX_SHIM = path.join(PACKAGE_DIR, 'shims', 'npx');

// The skill installer as the app reaches it: npx with its own options first.
function npxSkills(home, args) {
  const result = spawnSync(NPX_SHIM, ['--yes', '--prefer-offline', 'skills', ...args], { env: envFor(home), encoding: 'utf8', timeout: 30000 });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr, output: `${result.stdout}${result.stderr}` };
}

function bareCatalogRepository(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-skill-repo-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const work = path.join(dir, 'work');
  fs.cpSync(CATALOG, work, { recursive: true });
  const git = (cwd, ...args) => assert.equal(spawnSync('git', ['-c', 'user.name=T', '-c', 'user.email=t@t.invalid', ...args], { cwd }).status, 0);
  git(work, 'init', '-q', '-b', 'main');
  git(work, 'add', '-A');
  git(work, 'commit', '-q', '-m', 'catalog');
  git(dir, 'clone', '-q', '--bare', work, path.join(dir, 'catalog.git'));
  return path.join(dir, 'catalog.git');
}

test('skills list shows the three sources, a missing requirement and never wraps (golden)', (t) => {
  const home = tempHome(t);
  assert.equal(npxSkills(home, ['add', CATALOG, '--skill', 'pdf-tools', '-g', '-y']).status, 0);
  assert.equal(npxSkills(home, ['add', CATALOG, '--skill', 'meeting-notes', '-y']).status, 0);
  const list = orvane(home, ['skills', 'list']);
  assert.equal(list.status, 0, list.stderr);
  assert.equal(list.stderr, '');
  assert.equal(list.stdout, fs.readFileSync(GOLDEN, 'utf8'));
  assert.ok(!/error|not ready/i.test(list.output));
  assert.ok(!fs.existsSync(path.join(home, '.orvane', 'orvane.json')), 'listing never creates the config');
});

test('skills add installs one named skill or all of a source, and replaces an existing copy', (t) => {
  const home = tempHome(t);
  const one = npxSkills(home, ['add', pathToFileURL(CATALOG).href, '--skill', 'meeting-notes', '-g', '-y']);
  assert.equal(one.status, 0, one.stderr);
  assert.equal(one.stdout, '✓ Installed meeting-notes (global)\n');
  const installed = path.join(home, '.orvane', 'skills', 'meeting-notes');
  assert.ok(fs.existsSync(path.join(installed, 'SKILL.md')));
  fs.writeFileSync(path.join(installed, 'stale.txt'), 'old');
  assert.equal(npxSkills(home, ['add', CATALOG, '--skill', 'meeting-notes', '-g', '-y']).status, 0);
  assert.ok(!fs.existsSync(path.join(installed, 'stale.txt')), 'an upgrade replaces the folder');

  const all = npxSkills(home, ['add', bareCatalogRepository(t), '-g', '-y']);
  assert.equal(all.status, 0, all.stderr);
  assert.deepEqual(fs.readdirSync(path.join(home, '.orvane', 'skills')).sort(),
    ['diagram-sketch', 'meeting-notes', 'pdf-tools', 'quick-start', 'web-research']);
});

test('skills add and remove fail with an Error line', (t) => {
  const home = tempHome(t);
  const cases = [
    [['add', 'https://github.com/someone/skills', '-g', '-y'], /^Error: network access is disabled in the stand-in: https:\/\/github\.com\/someone\/skills$/m],
    [['add', 'owner/repo', '-g', '-y'], /^Error: network access is disabled in the stand-in: owner\/repo$/m],
    [['add', CATALOG, '--skill', 'nope', '-g', '-y'], /^Error: skill not found in .*: nope$/m],
    [['remove', 'pdf-tools', '-g', '-y'], /^Error: skill not installed: pdf-tools$/m],
    [['remove', 'web-search', '-g', '-y'], /^Error: web-search is bundled with the core$/m],
    [['remove', '../orvane.json', '-g', '-y'], /^Error: skill not installed: \.\.\/orvane\.json$/m],
  ];
  for (const [args, expected] of cases) {
    const result = npxSkills(home, args);
    assert.equal(result.status, 1, args.join(' '));
    assert.match(result.stderr, expected);
    assert.equal(result.stdout, '');
  }
});

test('skills remove deletes a global or a workspace skill, which the list then leaves out', (t) => {
  const home = tempHome(t);
  assert.equal(npxSkills(home, ['add', CATALOG, '--skill', 'web-research', '-g', '-y']).status, 0);
  assert.equal(npxSkills(home, ['add', CATALOG, '--skill', 'quick-start', '-y']).status, 0);
  assert.match(orvane(home, ['skills', 'list']).stdout, /^Skills \(4\/5 ready\)$/m);

  const global = npxSkills(home, ['remove', 'web-research', '-g', '-y']);
  assert.equal(global.status, 0, global.stderr);
  assert.equal(global.stdout, '✓ Removed web-research\n');
  assert.equal(npxSkills(home, ['remove', 'quick-start', '-y']).status, 0);
  const list = orvane(home, ['skills', 'list']).stdout;
  assert.match(list, /^Skills \(2\/3 ready\)$/m);
  assert.ok(!list.includes('web-research') && !list.includes('quick-start'));
});
