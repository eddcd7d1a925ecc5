// Reader for the XML property lists that launch agents are written in.
// Only the value types a launch agent uses are understood; anything else is an error.

const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

function decodeText(text) {
  return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[a-z]+);/g, (whole, name) => {
    if (name.startsWith('#x')) return String.fromCodePoint(parseInt(name.slice(2), 16));
    if (name.startsWith('#')) return String.fromCodePoint(parseInt(name.slice(1), 10));
    return ENTITIES[name] ?? whole;
  });
}

function tokenize(xml) {
  const tokens = [];
  const pattern = /<!--[\s\S]*?-->|<\?[\s\S]*?\?>|<!DOCTYPE[^>]*>|<(\/?)([A-Za-z][\w.-]*)[^>]*?(\/?)>|([^<]+)/g;
  let match;
  while ((match = pattern.exec(xml)) !== null) {
    if (match[2]) {
      const kind = match[1] ? 'close' : match[3] ? 'empty' : 'open';
      tokens.push({ kind, name: match[2] });
    } else if (match[4] !== undefined) {
      tokens.push({ kind: 'text', text: match[4] });
    }
  }
  return tokens;
}

class Reader {
  constructor(tokens) {
    this.tokens = tokens;
    this.index = 0;
  }

  skipBlank() {
    while (this.tokens[this.index]?.kind === 'text' && this.tokens[this.index].text.trim() === '') this.index++;
  }

  next() {
    this.skipBlank();
    return this.tokens[this.index++];
  }

  peek() {
    this.skipBlank();
    return this.tokens[this.index];
  }

  expectClose(name) {
    const token = this.next();
    if (!token || token.kind !== 'close' || token.name !== name) throw new Error(`expected </${name}>`);
  }

  textUntilClose(name) {
    let text = '';
    while (this.tokens[this.index]?.kind === 'text') text += this.tokens[this.index++].text;
    this.expectClose(name);
    return decodeText(text);
  }

  value() {
    const token = this.next();
    if (!token) throw new Error('unexpected end of document');
    if (token.kind === 'empty') return this.emptyValue(token.name);
    if (token.kind !== 'open') throw new Error(`unexpected ${token.kind} ${token.name ?? ''}`.trim());
    switch (token.name) {
      case 'dict': return this.dict();
      case 'array': return this.array();
      case 'string': return this.textUntilClose('string');
      case 'date': return this.textUntilClose('date');
      case 'data': return this.textUntilClose('data').replace(/\s+/g, '');
      case 'integer': return this.number('integer', /^[+-]?\d+$/);
      case 'real': return this.number('real', /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/);
      case 'true': this.expectClose('true'); return true;
      case 'false': this.expectClose('false'); return false;
      default: throw new Error(`unsupported element <${token.name}>`);
    }
  }

  emptyValue(name) {
    switch (name) {
      case 'true': return true;
      case 'false': return false;
      case 'string': return '';
      case 'dict': return {};
      case 'array': return [];
      default: throw new Error(`unsupported element <${name}/>`);
    }
  }

  number(name, shape) {
    const text = this.textUntilClose(name).trim();
    if (!shape.test(text)) throw new Error(`bad <${name}> value "${text}"`);
    return Number(text);
  }

  dict() {
    const result = {};
    for (;;) {
      const token = this.next();
      if (!token) throw new Error('unterminated <dict>');
      if (token.kind === 'close' && token.name === 'dict') return result;
      if (token.kind !== 'open' || token.name !== 'key') throw new Error('expected <key> in <dict>');
      const key = this.textUntilClose('key');
      result[key] = this.value();
    }
  }

  array() {
    const result = [];
    for (;;) {
      const token = this.peek();
      if (!token) throw new Error('unterminated <array>');
      if (token.kind === 'close' && token.name === 'array') {
        this.next();
        return result;
      }
      result.push(this.value());
    }
  }
}

export function parsePlist(xml) {
  const reader = new Reader(tokenize(xml));
  const first = reader.next();
  if (!first || first.kind !== 'open' || first.name !== 'plist') throw new Error('missing <plist> root');
  const value = reader.value();
  reader.expectClose('plist');
  return value;
}
