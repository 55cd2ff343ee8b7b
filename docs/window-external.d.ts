// What the client offers the game page and the GM chat page as window.external,
// and the functions it calls in the game page. See docs/platform.md.
// Every call returns undefined; on Linux the client runs it shortly after the
// call returns, on Windows during the call.

/** The command of JsCallClient, always as a string: a script number does nothing. */
type ClientCommand =
  | "1" // close the game window at once; the program ends
  | "2" // start the program again (back to the launcher), then close the game window
  | "3" // accepted, no visible effect
  | "4" // data: an http:// or https:// address for the toolbar button of type 12
  | "5" // accepted, no visible effect
  | "6"; // data: text appended to the skin's title after "-"

interface External {
  /** Runs a client command; data (the second argument) is used by "4" and "6". */
  JsCallClient(command: "1" | "2" | "3" | "5"): void;
  JsCallClient(command: "4" | "6", data: string): void;
  /** Names the GM: the GM chat window and the toolbar's GM chat button show the name. */
  getGsName(name: string): void;
  /** Makes the GM chat button flash until the player opens the GM chat. */
  getNewMsg(): void;
  /** Lays the game window out again. */
  Ri360Ziva(): void;
}

/** Functions the client calls in the game page; every argument is a string. */
interface Window {
  /** code "2" right button pressed, "3" released; x, y in page coordinates; shift "1" or "0". */
  clientCallJs?: (code: "2" | "3", x: string, y: string, shift: "0" | "1") => void;
  /** Called right after each clientCallJs. */
  isReady?: () => void;
}
