import { Mic } from "lucide-react";
import { commitPreferences, runGuarded, type PageContext } from "../context";
import { usePage } from "../pageContext";
import type { Preferences } from "../preferences";
import type { Device } from "../service";
import { LevelMeter } from "./LevelMeter";

interface DeviceSelectProps {
  label: string;
  field: "input" | "output";
  devices: Device[];
}

function DeviceSelect({ label, field, devices }: DeviceSelectProps) {
  const { ctx, state, t } = usePage();
  const stored = state.preferences[field];
  const listed = devices.filter((device) => device.input === (field === "input"));
  const missing = stored !== null && !devices.some((device) => device.id === stored);
  return (
    <label>
      {label}
      <select
        value={stored ?? ""}
        onChange={(event) =>
          ctx.store.update({ preferences: { ...state.preferences, [field]: event.target.value || null } })
        }
      >
        <option value="">{t("system_default")}</option>
        {missing && <option value={stored}>{`${t("device_unavailable")} · ${stored}`}</option>}
        {listed.map((device) => (
          <option key={device.id} value={device.id}>
            {device.name}
          </option>
        ))}
      </select>
    </label>
  );
}

async function applyAudio(ctx: PageContext, record: Preferences): Promise<void> {
  if (ctx.store.get().microphoneTest) {
    await ctx.invoke("microphone_test", { enabled: false });
    ctx.store.update({ microphoneTest: false });
  }
  await ctx.invoke("configure_audio", { input: record.input, output: record.output });
  await commitPreferences(ctx, record);
}

async function toggleMicrophoneTest(ctx: PageContext): Promise<void> {
  const enabled = !ctx.store.get().microphoneTest;
  await ctx.invoke("microphone_test", { enabled });
  ctx.store.update({ microphoneTest: enabled });
}

export function DeviceBlock() {
  const { ctx, state, t } = usePage();
  return (
    <div className="stack device-block">
      <div className="two-columns">
        <DeviceSelect label={t("microphone")} field="input" devices={state.devices} />
        <DeviceSelect label={t("output")} field="output" devices={state.devices} />
      </div>
      <p className="muted">{t("audio_resampling_help")}</p>
      <div className="row">
        <Mic size={16} />
        <LevelMeter label={t("microphone")} />
      </div>
      <div className="row">
        <button type="button" disabled={state.busy} onClick={() => runGuarded(ctx, () => applyAudio(ctx, state.preferences))}>
          {t("apply_audio")}
        </button>
        <button
          type="button"
          className={state.microphoneTest ? "primary" : undefined}
          disabled={state.busy}
          onClick={() => runGuarded(ctx, () => toggleMicrophoneTest(ctx))}
        >
          {t(state.microphoneTest ? "microphone_test_stop" : "microphone_test")}
        </button>
      </div>
      <p className="muted">{t("microphone_test_help")}</p>
    </div>
  );
}
