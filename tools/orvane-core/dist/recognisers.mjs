// Replies to the prompts the app builds itself (collaboration, help, image
// review), recognised by their fixed markers. Each returns a script or null.
import fs from 'node:fs';

const COLLAB_WORDS = ['build', 'create', 'develop', 'implement', 'write', 'make', 'design', 'project', '开发', '实现', '编写', '制作', '设计', '做一个'];

// The text after a `[Marker]` line up to the next `[Section]` line.
function section(message, marker) {
  const start = message.indexOf(marker);
  if (start < 0) return '';
  let rest = message.slice(start + marker.length);
  if (rest.startsWith('\n')) rest = rest.slice(1);
  const end = rest.search(/\n\[[^\]\n]+\]/);
  return (end >= 0 ? rest.slice(0, end) : rest).trim();
}

const say = (text) => ({ steps: [{ say: text }] });
const jsonFence = (value) => say(`\`\`\`json\n${JSON.stringify(value, null, 2)}\n\`\`\``);

function checkIntent(message) {
  const text = message.slice('[Check Intent]\n'.length).toLowerCase();
  return say(COLLAB_WORDS.some((word) => text.includes(word)) ? 'COLLAB' : 'DIRECT');
}

function clarify(message) {
  if (message.includes("[User's Latest Reply]")) {
    const task = section(message, '[Original Task]').split('\n')[0] ?? '';
    // The reply ends where the app's own instructions begin, after a blank line.
    const answers = section(message, "[User's Latest Reply]").split(/\n\s*\n/)[0].trim();
    return jsonFence({ ready: true, context: `Task: ${task}. Answers: ${answers}` });
  }
  return jsonFence({ ready: false, questions: '1. Which technology stack should be used?\n2. Who will use the result?\n3. What should be delivered?' });
}

function research(cwd) {
  let names = [];
  try {
    names = fs.readdirSync(cwd).filter((name) => !name.startsWith('.')).sort();
  } catch {
    names = [];
  }
  const listing = names.length > 0 ? names.map((name) => `- ${name}`).join('\n') : '- (empty folder)';
  return say(`Project outline of the task folder:\n${listing}\n\nNo further research is needed for the stand-in.`);
}

// What a plan is for: the task as given, else the task its context names
// ("Task: … . Answers: …" as the clarify reply puts it).
function planTopic(message) {
  const given = section(message, '[User Task]') || section(message, '[Task]');
  if (given) return given;
  const context = section(message, '[Task Context]');
  if (context) return (/^Task: (.*?)\. Answers:/.exec(context)?.[1] ?? context.split('\n')[0]).trim();
  return message.trim();
}

function plan(message) {
  const task = planTopic(message).slice(0, 40);
  return jsonFence({
    summary: `Plan for: ${task}`,
    tasks: [
      { id: 1, title: 'Draft outline', agent: null, role: 'writer', prompt: 'Write an outline of the task into artifacts/outline.md.', depends_on: [], needs_recruit: false, affected_files: ['artifacts/outline'] },
      { id: 2, title: 'Write the document', agent: null, role: 'writer', prompt: 'Write the document from the outline into artifacts/doc.md.', depends_on: [1], needs_recruit: false, affected_files: ['artifacts/doc'] },
    ],
  });
}

function taskQuestion(message) {
  const question = section(message, '[User Question]');
  const action = /(retry|skip|force[_ ]complete|重试|跳过)\s*#?(\d+)/i.exec(question);
  if (action) {
    const word = action[1].toLowerCase();
    const name = word === '重试' ? 'retry' : word === '跳过' ? 'skip' : word.startsWith('force') ? 'force_complete' : word;
    const verb = { retry: 'Retrying', skip: 'Skipping', force_complete: 'Completing' }[name];
    return jsonFence({ type: 'action', action: name, taskId: Number(action[2]), message: `${verb} task #${action[2]}.` });
  }
  if (/cancel|取消/i.test(question)) return jsonFence({ type: 'action', action: 'cancel_all', message: 'Cancelling all tasks.' });
  return say('All tasks are on track.');
}

function taskLines(text) {
  const tasks = [];
  const seen = new Set();
  for (const match of text.matchAll(/#(\d+)[ \t]*[:：.-]?[ \t]*([^\n]*)/g)) {
    if (seen.has(match[1])) continue;
    seen.add(match[1]);
    // The whole line, so the mark the app puts before "#<id>" counts.
    const lineStart = text.lastIndexOf('\n', match.index) + 1;
    tasks.push({ id: match[1], title: match[2].trim(), line: text.slice(lineStart, match.index) + match[0] });
  }
  return tasks;
}

function verification(message) {
  const lines = taskLines(message).map((task) => `✅ 通过：#${task.id} ${task.title}`);
  return say([...lines, '整体结论：通过'].join('\n'));
}

function summary(message) {
  const tasks = taskLines(section(message, '[Task Results]') || message);
  const failed = (task) => /❌|fail|incomplete|失败|未完成/i.test(task.line);
  const lines = tasks.map((task) => `${failed(task) ? '❌' : '✅'} #${task.id} ${task.title}`);
  const done = tasks.filter((task) => !failed(task)).length;
  return say([...lines, `Overall: ${done}/${tasks.length} tasks completed.`].join('\n'));
}

function deliverablesReadme(message) {
  const tree = section(message, '[Directory Structure]') || '.';
  return say(`# Deliverables\n\nThis folder holds what the team produced for the task.\n\n\`\`\`\n${tree}\n\`\`\`\n\n## Quick start\n\nOpen the files above in the order listed.`);
}

function helpAssistant(message) {
  const question = message.includes('[User Question]\n') ? section(message, '[User Question]') : message.trim();
  const page = /- Active page: ([^\n]*)/.exec(message)?.[1]?.trim() ?? 'unknown';
  return say(`Stand-in help assistant: you asked "${question}". Current page: ${page}. Start or stop the service on the Status page; the Logs page shows the gateway log.`);
}

function imageReview(message) {
  const results = [...message.matchAll(/^- (.+?) \(person: ([^,]*), original: ([^)]*)\)\s*$/gm)].map((match) => ({
    image_path: match[1], person: match[2].trim(), is_pass: true, summary: 'Stand-in review: no issues found.', issues: [],
  }));
  return say(JSON.stringify({ results }));
}

const PROGRESS = '# Progress\n\n- [ ] Plan the work\n- [ ] Write artifacts/result.md\n';
const RESULT = '# Result\n\nThe stand-in agent completed the sub-task.\n';
const OUTPUT = '# Output\n\nWhat was done: wrote the result of the sub-task.\n\nFiles: artifacts/result.md\n';
const SUMMARY = 'Done. Wrote artifacts/result.md and output.md.';

export const SUBTASK_PRESETS = {
  'subtask-full': () => ({ steps: [
    { write: 'progress.md', content: PROGRESS }, { write: 'artifacts/result.md', content: RESULT },
    { write: 'progress.md', content: PROGRESS.replace(/\[ \]/g, '[x]'), mode: 'edit' }, { write: 'output.md', content: OUTPUT }, { say: SUMMARY },
  ] }),
  'subtask-artifacts': () => ({ steps: [{ write: 'progress.md', content: PROGRESS }, { write: 'artifacts/result.md', content: RESULT }, { say: 'Done. Wrote artifacts/result.md.' }] }),
  'subtask-text': () => say('I could not finish.'),
  'subtask-empty': () => ({ steps: [] }),
  'subtask-slow': () => ({ steps: [{ write: 'progress.md', content: PROGRESS }, { say: 'Still working on the sub-task…' }, { hang: true }] }),
  'subtask-stray': () => ({ steps: [{ write: 'result.md', content: RESULT }, { write: 'output.md', content: OUTPUT.replace('artifacts/result.md', 'result.md') }, { say: SUMMARY }] }),
};

// turn: {message, agent, cwd}
export function recognise(turn) {
  const { message } = turn;
  if (message.startsWith('[Check Intent]\n')) return checkIntent(message);
  if (message.includes('[Clarify Task]') && (message.includes('[User Task]') || message.includes("[User's Latest Reply]"))) return clarify(message);
  if (message.includes('你是 Commander 的调研助手')) return research(turn.cwd);
  if (message.includes('你的职责是将任务拆解')) return plan(message);
  if (message.includes('[Task Status]') && message.includes('[User Question]')) return taskQuestion(message);
  if (message.includes('[完成协议 - 必须严格遵守]')) return SUBTASK_PRESETS['subtask-full']();
  if (message.includes('你是 Commander 的验证员')) return verification(message);
  if (message.includes('[Task Results]')) return summary(message);
  if (message.includes('为交付目录生成一份 README.md')) return deliverablesReadme(message);
  if (turn.agent === 'help-assistant') return helpAssistant(message);
  if (message.startsWith('You are reviewing one local image compliance chunk.')) return imageReview(message);
  return null;
}
