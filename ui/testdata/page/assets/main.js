const root = document.getElementById("root");
const overlay = new URLSearchParams(location.search).get("overlay") === "1";
const heading = document.createElement("h1");
heading.textContent = overlay ? "NUBREL overlay test page" : "NUBREL test page";
root.append(heading);
const status = document.createElement("p");
status.textContent = typeof window.nubrelNative === "object" ? "bridge present" : "no bridge";
root.append(status);
import("./chunk.js").then((chunk) => root.append(chunk.badge()));
