import type { RadioConsole, ConsoleState } from "../../radio/console";
import type { Station } from "../../radio/records";
import type { Translate } from "../../texts/lookup";

export interface ConsoleProps {
  radio: RadioConsole;
  state: ConsoleState;
  station: Station;
  t: Translate;
}
