import { createRoot } from "react-dom/client";
import { App } from "./App";
import { insideShell, windowLabel } from "./bridge";
import { shellContext } from "./context";
import { startMainPage } from "./lifecycle";
import { PageProvider } from "./pageContext";
import { PageStore } from "./store";
import "./styles.css";

const ctx = shellContext(new PageStore());
// Before the first render: a click on the first frame may already bring events, and React runs
// effects only some time after it paints.
if (insideShell && windowLabel === "main") startMainPage(ctx);

createRoot(document.getElementById("root")!).render(
  <PageProvider ctx={ctx}>
    <App />
  </PageProvider>,
);
