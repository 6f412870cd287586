// Fixed when the page is built (vite.config.ts).
declare const __NUBREL_VERSION__: string;
declare const __NUBREL_AVATAR_HOST__: string;

export const appVersion: string = __NUBREL_VERSION__;
export const avatarHost: string = __NUBREL_AVATAR_HOST__;
