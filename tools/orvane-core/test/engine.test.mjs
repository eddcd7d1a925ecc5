import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { chooseScript, playScript, readDirective, templateContext } from '../dist/engine.mjs';
import { tempHome } from './helpers.mjs';

async function reply(message, { agent = 'main', cwd } = {}) {
  const { script, text } = chooseScript({ message, agent, sessionKey: 'agent:main:x', via: 'cli', cwd });
  let final = '';
  const sink = {
    stopped: () => false, wait: async () => {}, hang: async () => {}, delta: (t) => { final = t; },
    tool: () => {}, model: () => {}, agentError: () => {},
  };
  const context = templateContext({ text, agent, sessionKey: 'agent:main:x', sessionId: 's', model: 'standin/scripted', provider: 'standin', thinking: 'auto', turn: 1, history: '', attachments: 0, cwd });
  const played = await playScript(script, context, sink);
  return { text: played, final, script };
}

function fencedJson(text) {
  return JSON.parse(/```json\n([\s\S]*)\n```/.exec(text)[1]);
}

test('directives: preset lines with quoted values and fenced JSON scripts', () => {
  const line = readDirective('Please\nstandin: stream text="He said \\"hi\\"" chunks=3 delay=5\nthanks');
  assert.equal(line.text, 'Please\n\nthanks');
  assert.deepEqual(line.script.steps, [{ say: 'He said "hi"', chunks: 3, delayMs: 5 }]);
  const fence = readDirective('Look\n```standin\n{"steps":[{"say":"x"}],"end":"none"}\n```');
  assert.equal(fence.text, 'Look');
  assert.equal(fence.script.end, 'none');
  assert.throws(() => readDirective('standin: no-such-preset'), /unknown stand-in preset/);
  assert.throws(() => readDirective('```standin\n{oops}\n```'), /not valid JSON/);
  assert.equal(readDirective('no directive here'), null);
});

test('prompts the app builds get the replies its parsers decode', async (t) => {
  const home = tempHome(t);
  process.env.HOME = home;
  const cwd = fs.mkdtempSync(path.join(home, 'task-'));
  fs.mkdirSync(path.join(cwd, 'artifacts'));
  const cases = [
    ['[Check Intent]\nPlease build a website', 'COLLAB'],
    ['[Check Intent]\nWhat time is it?', 'DIRECT'],
    ['[Task Status]\n#1 done\n[User Question]\nretry #2', { type: 'action', action: 'retry', taskId: 2, message: 'Retrying task #2.' }],
    ['[Task Status]\n#1 done\n[User Question]\n请取消', { type: 'action', action: 'cancel_all', message: 'Cancelling all tasks.' }],
    ['[Task Status]\n#1 done\n[User Question]\nHow is it going?', 'All tasks are on track.'],
    ['你是 Commander 的验证员\n#1 Draft outline\n#2 Write the document', '✅ 通过：#1 Draft outline\n✅ 通过：#2 Write the document\n整体结论：通过'],
    ['[Task Results]\n#1 Draft outline: completed\n#2 Write the document: failed', '✅ #1 Draft outline: completed\n❌ #2 Write the document: failed\nOverall: 1/2 tasks completed.'],
    ['[Task Results]\n✅ #1 Draft outline\n结果：Done.\n\n❌ #2 Write the document\n错误：No output\n\n⏭️ #3 Review', '✅ #1 Draft outline\n❌ #2 Write the document\n✅ #3 Review\nOverall: 2/3 tasks completed.'],
  ];
  for (const [message, expected] of cases) {
    const { text } = await reply(message, { cwd });
    if (typeof expected === 'string') assert.equal(text, expected, message);
    else assert.deepEqual(fencedJson(text), expected, message);
  }
  const first = fencedJson((await reply('[Clarify Task]\n[User Task]\nMake a game')).text);
  assert.equal(first.ready, false);
  assert.equal(typeof first.questions, 'string');
  const second = fencedJson((await reply("[Clarify Task]\n[Original Task]\nMake a game\nin 3D\n[User's Latest Reply]\nWeb, kids")).text);
  assert.deepEqual(second, { ready: true, context: 'Task: Make a game. Answers: Web, kids' });
  const plan = fencedJson((await reply('你的职责是将任务拆解\n[User Task]\nWrite a report about owls')).text);
  assert.equal(plan.summary, 'Plan for: Write a report about owls');
  // The prompts as the app writes them: role text first, the task in its context, instructions after the reply.
  const fromContext = fencedJson((await reply('[Your Role]\n你的职责是将任务拆解\n\n[Task Context]\nTask: Make a game. Answers: Web\n\n[Collab Directory]\n/tmp/c\n\n请将此任务拆解')).text);
  assert.equal(fromContext.summary, 'Plan for: Make a game');
  const instructed = fencedJson((await reply("[Clarify Task]\n[Original Task]\nMake a game\n[User's Latest Reply]\nWeb, kids\n\n请判断是否有足够信息来拆分此任务。只输出 JSON。")).text);
  assert.equal(instructed.context, 'Task: Make a game. Answers: Web, kids');
  assert.deepEqual(plan.tasks.map((task) => [task.id, task.depends_on]), [[1, []], [2, [1]]]);
  const review = JSON.parse((await reply('You are reviewing one local image compliance chunk.\n- /tmp/a.png (person: Ann, original: a.png)\n- /tmp/b.jpg (person: Bo, original: b.jpg)')).text);
  assert.deepEqual(review.results.map((r) => [r.image_path, r.person, r.is_pass]), [['/tmp/a.png', 'Ann', true], ['/tmp/b.jpg', 'Bo', true]]);
  const help = (await reply('- Active page: Logs\n[User Question]\nWhere are logs?', { agent: 'help-assistant' })).text;
  assert.match(help, /^Stand-in help assistant: you asked "Where are logs\?"\. Current page: Logs\./);
  const subtask = await reply('[完成协议 - 必须严格遵守]\nDo the task', { cwd });
  assert.equal(subtask.text, 'Done. Wrote artifacts/result.md and output.md.');
  assert.ok(subtask.script.steps.some((step) => step.write === 'output.md'));
  assert.match((await reply('你是 Commander 的调研助手', { cwd })).text, /- artifacts/);
});

test('rules win over the built-in replies and the default reply quotes at most 200 characters', async (t) => {
  const home = tempHome(t);
  process.env.HOME = home;
  fs.mkdirSync(path.join(home, '.orvane', 'standin'), { recursive: true });
  fs.writeFileSync(path.join(home, '.orvane', 'standin', 'rules.json'), JSON.stringify({
    rules: [{ match: { agent: 'commander', contains: '[Check Intent]' }, reply: 'standin: echo text=DIRECT' }],
  }));
  assert.equal((await reply('[Check Intent]\nbuild it', { agent: 'commander' })).text, 'DIRECT');
  assert.equal((await reply('[Check Intent]\nbuild it', { agent: 'main' })).text, 'COLLAB');
  const long = 'x'.repeat(300);
  const text = (await reply(long)).text;
  assert.ok(text.includes(`> ${'x'.repeat(200)}\n`));
  assert.ok(!text.includes('x'.repeat(201)));
});
