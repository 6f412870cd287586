import { english } from "./en";
import { french } from "./fr";

export type Texts = Readonly<Record<string, string>>;
export type Translate = (key: string) => string;

export function textsFor(language: unknown): Texts {
  return language === "en" ? english : french;
}

function own(texts: Texts, key: string): string | undefined {
  return Object.prototype.hasOwnProperty.call(texts, key) ? texts[key] : undefined;
}

export function translator(texts: Texts): Translate {
  return (key) => own(texts, key) ?? key;
}

export function errorTextIn(texts: Texts, code: string): string {
  const text = own(texts, `error_${code}`);
  if (text !== undefined) return text;
  if (code === "native_required") return texts.native_required;
  return texts.error_request_failed;
}

// Built-from-value keys (states, scopes): the text when there is one, else the value lower-cased.
export function valueText(texts: Texts, value: string): string {
  const key = value.toLowerCase();
  return own(texts, key) ?? key;
}
