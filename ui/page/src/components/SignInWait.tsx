import { Copy } from "lucide-react";
import { useRef, useState } from "react";
import { cancelSignIn } from "../account";
import { usePage } from "../pageContext";

// The web view may refuse the clipboard API; copying the selected field still works there.
async function copyField(field: HTMLInputElement): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(field.value);
    return true;
  } catch {
    field.select();
    return document.execCommand("copy");
  }
}

// While a sign-in waits: the address to open elsewhere when no browser could, and the way out.
export function SignInWait() {
  const { ctx, state, t } = usePage();
  const field = useRef<HTMLInputElement>(null);
  const [copied, setCopied] = useState<string | null>(null);
  const address = state.signInAddress;
  return (
    <div className="sign-in-wait stack">
      {address !== null && (
        <div className="sign-in-address stack">
          <p className="muted">{t("sign_in_address_help")}</p>
          <div className="row">
            <input ref={field} readOnly aria-label={t("sign_in_address")} value={address} onFocus={(event) => event.target.select()} />
            <button
              type="button"
              className="row"
              onClick={() => field.current && copyField(field.current).then((done) => setCopied(done ? address : null))}
            >
              <Copy size={16} />
              {t(copied === address ? "copied" : "copy")}
            </button>
          </div>
        </div>
      )}
      <button type="button" onClick={() => cancelSignIn(ctx)}>
        {t("cancel")}
      </button>
    </div>
  );
}
