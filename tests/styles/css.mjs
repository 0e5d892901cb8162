// Splits style text into its top-level rules and a rule into its declarations (no nesting beyond at-rules).
export function rules(text) {
  const out = [];
  let depth = 0; let start = 0; let quote = null;
  text = text.replace(/\/\*[\s\S]*?\*\//g, (c) => ' '.repeat(c.length));
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (quote) { if (ch === quote) quote = null; continue; }
    if (ch === '"' || ch === "'") quote = ch;
    else if (ch === '{') depth++;
    else if (ch === '}' && --depth === 0) { out.push(text.slice(start, i + 1).trim()); start = i + 1; }
  }
  if (text.slice(start).trim()) throw new Error(`unclosed rule: ${text.slice(start, start + 80)}`);
  return out;
}

// { selector, body } of one rule; body is the text inside its outer braces.
export function split(rule) {
  const open = rule.indexOf('{');
  return { selector: rule.slice(0, open), body: rule.slice(open + 1, -1) };
}

// [property, value, important] of a declaration list.
export const declarations = (body) => body.split(';').filter((d) => d.trim()).map((d) => {
  const c = d.indexOf(':');
  const value = d.slice(c + 1);
  return [d.slice(0, c).trim(), value.replace(/!important$/, ''), /!important$/.test(value)];
});
